"""Whitening many files on a dask.distributed cluster, one task per file.

Each task runs korvel.whiten on a worker, so every target gets the pallisk command's bytes and
its atomic replacement. Sources and the output folder must be reachable by the same paths from
every worker (one machine, or a shared file system).

    from korvel.distributed import whiten_many
    report = whiten_many(paths, "out", 30, scheduler="tcp://scheduler:8786")
    for source, reason in report.failed.items():
        print(source, reason)

A journal in the output folder records each file done; a second run over the same sources skips
those whose source is unchanged since, so an interrupted run resumes where it stopped. A worker
lost in the middle of the run loses nothing: the scheduler gives its tasks to another worker,
and the temporary files it leaves are removed when the run ends.

From a shell: python3 -m korvel.distributed --scheduler ADDRESS --out-dir DIR THRESHOLD SOURCE...
(or --local N for a cluster of N worker processes on this machine).
"""

from __future__ import annotations

import argparse
import hashlib
import json
import os
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path
from typing import IO, Iterable, Optional, Union

import korvel

StrPath = Union[str, "os.PathLike[str]"]

JOURNAL_NAME = ".korvel-whitened.jsonl"
# The names of the temporary files the toolkit writes beside a target before renaming it
# (".NAME.pallisk-PID-N.tmp"); a worker killed in the middle of a write leaves one behind.
_TEMPORARY = re.compile(r"^\.(?P<base>.+)\.pallisk-\d+-\d+\.tmp$")


@dataclass
class Report:
    """What a run did: each source lands in exactly one of done, skipped and failed."""

    done: list[str] = field(default_factory=list)
    skipped: list[str] = field(default_factory=list)  # done by an earlier run, unchanged since
    failed: dict[str, str] = field(default_factory=dict)  # source -> reason

    @property
    def ok(self) -> bool:
        return not self.failed


def _whiten_task(
    source: str, target: str, threshold: int, strict: bool, max_pixels: Optional[int]
) -> Optional[str]:
    """Runs on a worker: None when done, else the reason, so one file never stops the rest."""
    try:
        korvel.whiten(source, target, threshold, strict=strict, max_pixels=max_pixels)
    except korvel.BmpError as error:
        return error.reason
    except OSError as error:
        name = error.filename if error.filename is not None else target
        return f"{name}: {error.strerror}"
    return None


def _identity(source: str, threshold: int, strict: bool, max_pixels: Optional[int]) -> dict:
    """What a journal entry must match for a source to count as done."""
    status = os.stat(source)
    return {
        "source": source,
        "threshold": threshold,
        "strict": strict,
        "max_pixels": max_pixels,
        "size": status.st_size,
        "mtime_ns": status.st_mtime_ns,
    }


def _read_journal(path: Path) -> list[dict]:
    entries = []
    try:
        with open(path, encoding="utf-8") as journal:
            for line in journal:
                try:
                    entries.append(json.loads(line))
                except json.JSONDecodeError:  # a line cut short by an interruption
                    continue
    except FileNotFoundError:
        pass
    return entries


class _Progress:
    """One line on a terminal, redrawn as files finish; failures on lines of their own."""

    def __init__(self, stream: Optional[IO[str]], total: int) -> None:
        self.stream, self.total, self.done, self.failed = stream, total, 0, 0

    def finish_one(self, source: str, reason: Optional[str]) -> None:
        self.done += 1
        if reason is not None:
            self.failed += 1
        if self.stream is None:
            return
        if reason is not None:
            self.stream.write(f"\r\033[Kkorvel: {source}: {reason}\n")
        failed = f", {self.failed} failed" if self.failed else ""
        self.stream.write(f"\rkorvel: {self.done}/{self.total} files{failed}")
        self.stream.flush()

    def close(self) -> None:
        if self.stream is not None and self.total:
            self.stream.write("\n")
            self.stream.flush()


def _remove_temporaries(out_dir: Path, names: set[str]) -> None:
    # Called once every task has ended, when no write of this run can be in flight.
    # A long name is shortened in its temporary's name: the base is a prefix of the target's.
    for entry in out_dir.iterdir():
        match = _TEMPORARY.match(entry.name)
        if match and any(name.startswith(match["base"]) for name in names):
            try:
                entry.unlink()
            except FileNotFoundError:
                pass


def whiten_many(
    sources: Iterable[StrPath],
    out_dir: StrPath,
    threshold: int,
    *,
    scheduler=None,
    strict: bool = False,
    max_pixels: Optional[int] = None,
    progress: Optional[bool] = None,
    progress_stream: Optional[IO[str]] = None,
) -> Report:
    """Whitens every source into out_dir/<its file name> on a dask.distributed cluster.

    scheduler: a distributed.Client, a scheduler's address ("tcp://host:8786"), or None for the
    default client of this process. progress: a line of counts on progress_stream (standard
    error by default); None shows it when that stream is a terminal. Returns a Report; a failing
    file is in report.failed with its reason and does not stop the others.
    """
    from distributed import Client, as_completed, default_client

    out = Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)
    journal_path = out / JOURNAL_NAME
    stream = progress_stream if progress_stream is not None else sys.stderr
    if progress is None:
        progress = hasattr(stream, "isatty") and stream.isatty()

    report = Report()
    finished = {json.dumps(e, sort_keys=True) for e in _read_journal(journal_path)}
    tasks: dict[str, tuple[str, dict]] = {}  # target name -> (source, identity)
    for given in sources:
        source = os.path.abspath(os.fspath(given))
        name = os.path.basename(source)
        if not name:
            report.failed[source] = "has no file name to write under the output folder"
            continue
        if name in tasks:
            report.failed[source] = f"has the same file name as {tasks[name][0]}"
            continue
        try:
            identity = _identity(source, threshold, strict, max_pixels)
        except OSError as error:
            report.failed[source] = error.strerror or str(error)
            continue
        if json.dumps(identity, sort_keys=True) in finished and (out / name).exists():
            report.skipped.append(source)
            continue
        tasks[name] = (source, identity)

    if isinstance(scheduler, Client):
        client, own_client = scheduler, False
    elif scheduler is None:
        client, own_client = default_client(), False
    else:
        client, own_client = Client(scheduler), True
    meter = _Progress(stream if progress else None, len(tasks))
    try:
        futures = {}
        for name, (source, identity) in tasks.items():
            target = str(out / name)
            key = "korvel-whiten-" + hashlib.sha1(
                json.dumps([identity, target], sort_keys=True).encode()
            ).hexdigest()
            future = client.submit(
                _whiten_task, source, target, threshold, strict, max_pixels, key=key, pure=False
            )
            futures[future] = (source, identity)
        with open(journal_path, "a", encoding="utf-8") as journal:
            for future in as_completed(futures):
                source, identity = futures[future]
                try:
                    reason = future.result()
                except Exception as error:  # the task could not run at all (KilledWorker...)
                    reason = f"{type(error).__name__}: {error}"
                if reason is None:
                    report.done.append(source)
                    # Flushed at once: an interrupted run keeps every file it finished.
                    journal.write(json.dumps(identity, sort_keys=True) + "\n")
                    journal.flush()
                else:
                    report.failed[source] = reason
                meter.finish_one(source, reason)
        _remove_temporaries(out, set(tasks))
    finally:
        meter.close()
        if own_client:
            client.close()
    return report


def main(argv: Optional[list[str]] = None) -> int:
    parser = argparse.ArgumentParser(
        prog="python3 -m korvel.distributed",
        description="Whiten BMP files on a dask.distributed cluster, one task per file.",
    )
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--scheduler", help="the scheduler's address, such as tcp://host:8786")
    where.add_argument("--local", type=int, metavar="N", help="a cluster of N local workers")
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--strict", action="store_true")
    parser.add_argument("--max-pixels", type=int)
    parser.add_argument("threshold", type=int)
    parser.add_argument("sources", nargs="+")
    args = parser.parse_args(argv)

    def run(scheduler) -> Report:
        return whiten_many(args.sources, args.out_dir, args.threshold, scheduler=scheduler,
                           strict=args.strict, max_pixels=args.max_pixels)

    if args.local is not None:
        from distributed import Client, LocalCluster

        with LocalCluster(n_workers=args.local, threads_per_worker=1, processes=True) as cluster:
            with Client(cluster) as client:
                report = run(client)
    else:
        report = run(args.scheduler)
    if report.failed and not sys.stderr.isatty():
        # A terminal saw each failure as it came; a log gets them here.
        for source, reason in report.failed.items():
            print(f"korvel: {source}: {reason}", file=sys.stderr)
    if report.failed:
        print(f"korvel: {len(report.failed)} of "
              f"{len(report.done) + len(report.skipped) + len(report.failed)} files failed",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
