"""Shared fixtures: the pallisk command, the public BMP suite and pictures made for a test."""

from __future__ import annotations

import os
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

import korvel

SOURCE_DIR = Path(os.environ.get("KORVEL_SOURCE_DIR", Path(__file__).resolve().parents[2]))
DEPTHS = [1, 4, 8, 16, 24, 32]


def bmpsuite_dir() -> Path:
    """The public BMP suite beside the repository (../shared/bmpsuite), or KORVEL_BMPSUITE."""
    configured = os.environ.get("KORVEL_BMPSUITE")
    if configured:
        return Path(configured)
    for parent in SOURCE_DIR.resolve().parents:
        candidate = parent / "shared" / "bmpsuite"
        if candidate.is_dir():
            return candidate
    return SOURCE_DIR / "shared" / "bmpsuite"


def bmpsuite_files() -> list[Path]:
    return sorted(bmpsuite_dir().glob("*/*.bmp"))


@pytest.fixture(scope="session")
def pallisk_command() -> str:
    command = os.environ.get("KORVEL_PALLISK") or shutil.which("pallisk")
    if not command:
        pytest.fail("set KORVEL_PALLISK to the pallisk command")
    return command


def run_command(command: str, source: Path, target: Path, threshold: int) -> None:
    subprocess.run([command, str(source), str(target), str(threshold)], check=True)


def random_picture(
    path: Path, depth: int, width: int = 37, height: int = 23, seed: int = 0
) -> Path:
    """A noisy picture with flat bands, saved at `depth`: both branches of the filter occur."""
    rng = np.random.default_rng(seed + depth)
    pixels = rng.integers(0, 256, size=(height, width, 3), dtype=np.uint8)
    pixels[height // 3 : 2 * height // 3] = pixels[height // 3]
    korvel.Image.from_numpy(pixels, bit_depth=depth).save(path)
    return path
