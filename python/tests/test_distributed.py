"""korvel.distributed on a LocalCluster of two worker processes."""

from __future__ import annotations

import io
import json
import os
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest

import distributed
from korvel.distributed import JOURNAL_NAME, whiten_many

from conftest import DEPTHS, random_picture, run_command


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None
    ) as cluster, distributed.Client(cluster) as client:
        yield client


def large_copies(directory: Path, count: int) -> list[Path]:
    """count sources of the same 2000 x 1500 picture: slow enough to kill a worker mid-run."""
    directory.mkdir()
    first = random_picture(directory / "big-0.bmp", 24, width=2000, height=1500)
    data = first.read_bytes()
    for i in range(1, count):
        (directory / f"big-{i}.bmp").write_bytes(data)
    return sorted(directory.glob("*.bmp"))


def journal_lines(out: Path) -> int:
    try:
        return len((out / JOURNAL_NAME).read_text().splitlines())
    except FileNotFoundError:
        return 0


def leftovers(out: Path) -> list[str]:
    return [p.name for p in out.iterdir() if p.name.endswith(".tmp")]


def test_outputs_match_the_command_and_a_bad_file_stops_nothing(tmp_path, client, pallisk_command):
    (tmp_path / "in").mkdir()
    sources = [random_picture(tmp_path / "in" / f"p{d}-{i}.bmp", d, seed=i)
               for d in DEPTHS for i in range(2)]
    bad = tmp_path / "in" / "bad.bmp"
    bad.write_text("not a picture, but long enough to be read as the two headers ..")
    missing = tmp_path / "in" / "missing.bmp"
    shown = io.StringIO()
    report = whiten_many(sources[:6] + [bad, missing] + sources[6:], tmp_path / "out", 25,
                         scheduler=client, progress=True, progress_stream=shown)
    assert not report.ok
    assert report.failed == {str(bad): "not a BMP file", str(missing): "No such file or directory"}
    assert sorted(report.done) == sorted(map(str, sources))
    for source in sources:
        run_command(pallisk_command, source, tmp_path / "expected.bmp", 25)
        expected = (tmp_path / "expected.bmp").read_bytes()
        assert (tmp_path / "out" / source.name).read_bytes() == expected
    # Progress: a count per file finished, and the failure on a line of its own.
    assert f"korvel: {len(sources) + 1}/{len(sources) + 1} files, 1 failed" in shown.getvalue()
    assert f"korvel: {bad}: not a BMP file\n" in shown.getvalue()


def test_a_killed_worker_loses_nothing(tmp_path, client):
    sources = large_copies(tmp_path / "in", 40)
    out = tmp_path / "out"
    result = {}
    run = threading.Thread(
        target=lambda: result.update(report=whiten_many(sources, out, 30, scheduler=client)))
    run.start()
    deadline = time.monotonic() + 60
    while journal_lines(out) < 4 and time.monotonic() < deadline:
        time.sleep(0.01)
    victim = sorted(client.run(os.getpid).values())[0]
    os.kill(victim, signal.SIGKILL)
    run.join(timeout=300)
    report = result["report"]
    assert report.failed == {}
    assert sorted(report.done) == sorted(map(str, sources))  # each exactly once
    expected = (out / sources[0].name).read_bytes()
    assert all((out / s.name).read_bytes() == expected for s in sources)
    assert leftovers(out) == []
    journal = [json.loads(line)["source"] for line in (out / JOURNAL_NAME).read_text().splitlines()]
    assert sorted(journal) == sorted(map(str, sources))
    # The nanny has replaced the worker: the cluster still has two.
    client.wait_for_workers(2, timeout=60)


def test_a_second_run_does_only_what_an_interrupted_one_left(tmp_path, client):
    sources = large_copies(tmp_path / "in", 30)
    out = tmp_path / "out"
    command = [sys.executable, "-m", "korvel.distributed", "--local", "2", "--out-dir", str(out),
               "30", *map(str, sources)]
    first = subprocess.Popen(command, stderr=subprocess.PIPE, env=os.environ)
    deadline = time.monotonic() + 120
    while journal_lines(out) < 3 and first.poll() is None and time.monotonic() < deadline:
        time.sleep(0.01)
    first.send_signal(signal.SIGINT)
    try:
        first.wait(timeout=60)
    finally:
        first.kill()
    journaled = journal_lines(out)
    assert 3 <= journaled < len(sources), "the first run was not interrupted in its middle"
    before = {s.name: (out / s.name).stat().st_mtime_ns
              for s in sources if (out / s.name).exists()}

    report = whiten_many(sources, out, 30, scheduler=client)
    assert report.failed == {}
    assert len(report.skipped) == journaled
    assert sorted(report.skipped + report.done) == sorted(map(str, sources))
    for skipped in map(Path, report.skipped):  # not written again
        assert (out / skipped.name).stat().st_mtime_ns == before[skipped.name]
    expected = (out / sources[0].name).read_bytes()
    assert all((out / s.name).read_bytes() == expected for s in sources)
    assert leftovers(out) == []
    # A changed source, or another threshold, is not taken for done.
    sources[0].write_bytes(sources[0].read_bytes())
    again = whiten_many(sources, out, 30, scheduler=client)
    assert again.done == [str(sources[0])] and len(again.skipped) == len(sources) - 1
    assert len(whiten_many(sources, out, 31, scheduler=client).done) == len(sources)


def test_the_command_line_exits_non_zero_when_a_file_fails(tmp_path):
    good = random_picture(tmp_path / "good.bmp", 8)
    bad = tmp_path / "bad.bmp"
    bad.write_text("not a picture, but long enough to be read as the two headers ..")
    run = subprocess.run(
        [sys.executable, "-m", "korvel.distributed", "--local", "1", "--out-dir",
         str(tmp_path / "out"), "30", str(good), str(bad)],
        capture_output=True, text=True, env=os.environ, timeout=120)
    assert run.returncode == 1
    assert f"korvel: {bad}: not a BMP file" in run.stderr
    assert "korvel: 1 of 2 files failed" in run.stderr
    assert (tmp_path / "out" / "good.bmp").exists() and not (tmp_path / "out" / "bad.bmp").exists()
