"""korvel.whiten and korvel.pallisk give the pallisk command's bytes, and fail as it does."""

from __future__ import annotations

import errno
import os
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

import korvel
from conftest import DEPTHS, bmpsuite_files, random_picture, run_command


def strictly_readable(path: Path) -> bool:
    try:
        korvel.load(path, strict=True)
    except (korvel.BmpError, OSError):
        return False
    return True


SUITE = [p for p in bmpsuite_files() if strictly_readable(p)]


@pytest.mark.parametrize("threshold", [-1, 0, 30, 765])
@pytest.mark.parametrize("depth", DEPTHS)
def test_generated_pictures_match_the_command(tmp_path, pallisk_command, depth, threshold):
    source = random_picture(tmp_path / "source.bmp", depth)
    run_command(pallisk_command, source, tmp_path / "command.bmp", threshold)
    korvel.whiten(source, tmp_path / "whiten.bmp", threshold)
    assert korvel.pallisk(str(source), str(tmp_path / "pallisk.bmp"), threshold) == 999
    expected = (tmp_path / "command.bmp").read_bytes()
    assert (tmp_path / "whiten.bmp").read_bytes() == expected
    assert (tmp_path / "pallisk.bmp").read_bytes() == expected


@pytest.mark.parametrize("source", SUITE, ids=lambda p: f"{p.parent.name}/{p.name}")
def test_suite_files_match_the_command(tmp_path, pallisk_command, source):
    run_command(pallisk_command, source, tmp_path / "command.bmp", 40)
    korvel.whiten(str(source), str(tmp_path / "whiten.bmp"), 40, strict=True)
    assert (tmp_path / "whiten.bmp").read_bytes() == (tmp_path / "command.bmp").read_bytes()


def test_a_source_whitened_onto_itself_gets_the_command_bytes(tmp_path, pallisk_command):
    source = random_picture(tmp_path / "picture.bmp", 24, width=300, height=200)
    run_command(pallisk_command, source, tmp_path / "command.bmp", 30)
    korvel.whiten(source, source, 30)
    assert source.read_bytes() == (tmp_path / "command.bmp").read_bytes()


def test_pathlike_and_bytes_names_reach_the_same_file(tmp_path):
    source = random_picture(tmp_path / "späť.bmp", 8)
    korvel.whiten(os.fsencode(source), tmp_path / "a.bmp", 10)
    korvel.whiten(source, os.fsencode(tmp_path / "b.bmp"), 10)
    assert (tmp_path / "a.bmp").read_bytes() == (tmp_path / "b.bmp").read_bytes()


def make_not_bmp(d: Path) -> Path:
    (d / "text.bmp").write_text("hello, not a picture\n" * 10)
    return d / "text.bmp"


def make_picture(d: Path) -> Path:
    return random_picture(d / "picture.bmp", 24)


def dangling_link(d: Path) -> Path:
    (d / "link.bmp").symlink_to(d / "nowhere" / "x.bmp")
    return d / "link.bmp"


# (name, source maker, target maker, keyword arguments, exception, errno, file that is named,
#  words of the reason)
FAILURES = [
    ("not a BMP", make_not_bmp, lambda d: d / "out.bmp", {}, korvel.BmpError, None, "source",
     "not a BMP file"),
    ("missing source", lambda d: d / "missing.bmp", lambda d: d / "out.bmp", {},
     FileNotFoundError, errno.ENOENT, "source", None),
    ("source is a directory", lambda d: d, lambda d: d / "out.bmp", {}, IsADirectoryError,
     errno.EISDIR, "source", None),
    ("over max_pixels", make_picture, lambda d: d / "out.bmp", {"max_pixels": 37 * 23 - 1},
     korvel.BmpError, None, "source", "limit"),
    ("target folder missing", make_picture, lambda d: d / "no" / "out.bmp", {},
     FileNotFoundError, errno.ENOENT, "target", None),
    ("target is a directory", make_picture, lambda d: d, {}, IsADirectoryError, errno.EISDIR,
     "target", None),
    ("target is a dangling link", make_picture, dangling_link, {}, FileNotFoundError,
     errno.ENOENT, "target", None),
]


@pytest.mark.parametrize(
    "make_source, make_target, kwargs, exception, code, named, reason",
    [case[1:] for case in FAILURES],
    ids=[case[0] for case in FAILURES],
)
def test_failures_raise_with_the_reason_and_leave_no_file(
    tmp_path, make_source, make_target, kwargs, exception, code, named, reason
):
    source, target = make_source(tmp_path), make_target(tmp_path)
    before = sorted(tmp_path.rglob("*"))
    with pytest.raises(exception) as raised:
        korvel.whiten(source, target, 30, **kwargs)
    error = raised.value
    assert error.filename == os.fsdecode(source if named == "source" else target)
    if code is not None:
        assert error.errno == code
    if reason is not None:
        assert reason in str(error)
    if exception is korvel.BmpError:
        assert isinstance(error, ValueError) and reason in error.reason
    # Nothing written, no temporary file left behind.
    assert sorted(tmp_path.rglob("*")) == before


def test_a_refused_source_leaves_an_existing_target_as_it_was(tmp_path):
    target = tmp_path / "out.bmp"
    target.write_bytes(b"previous contents")
    with pytest.raises(korvel.BmpError):
        korvel.whiten(make_not_bmp(tmp_path), target, 30)
    assert target.read_bytes() == b"previous contents"


@pytest.mark.parametrize(
    "make_source, make_target, answer",
    [
        (make_not_bmp, lambda d: d / "out.bmp", 1),
        (lambda d: d / "missing.bmp", lambda d: d / "out.bmp", 1),
        # The exported function answers 999 even when the target cannot be written.
        (make_picture, lambda d: d / "no" / "out.bmp", 999),
    ],
    ids=["not a BMP", "missing source", "target not writable"],
)
def test_pallisk_answers_as_the_exported_function(tmp_path, make_source, make_target, answer):
    assert korvel.pallisk(str(make_source(tmp_path)), str(make_target(tmp_path)), 30) == answer


def test_threshold_outside_int32_is_refused(tmp_path):
    with pytest.raises(TypeError):
        korvel.whiten(make_picture(tmp_path), tmp_path / "out.bmp", 2**31)


# Each call reads its source from a FIFO that another thread of the same process fills: while
# the call waits for the bytes, that thread must run, which it can only if the call released
# the GIL. A call that holds it deadlocks, and the child process times out.
GIL_CALLS = {
    "whiten": "korvel.whiten(fifo, out, 30)",
    "pallisk": "assert korvel.pallisk(fifo, out, 30) == 999",
    "load": "korvel.load(fifo)",
    "rows": "list(korvel.rows(fifo))",
    "inspect": "korvel.inspect(fifo)",
}


@pytest.mark.parametrize("call", GIL_CALLS.values(), ids=GIL_CALLS.keys())
def test_calls_release_the_gil_while_they_read(tmp_path, call):
    source = random_picture(tmp_path / "source.bmp", 24)
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    script = textwrap.dedent(
        f"""
        import threading, korvel
        fifo, out, data = {str(fifo)!r}, {str(tmp_path / 'out.bmp')!r}, {source.read_bytes()!r}

        def feed():
            try:
                with open(fifo, "wb") as pipe:
                    pipe.write(data)
            except BrokenPipeError:  # inspect reads only the headers
                pass

        worker = threading.Thread(target=feed)
        worker.start()
        {call}
        worker.join()
        """
    )
    subprocess.run([sys.executable, "-c", script], check=True, timeout=60, env=os.environ)
