"""Typing stubs of the korvel module (the extension _korvel)."""

import os
from typing import Iterator, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
UInt8Array = npt.NDArray[np.uint8]

class BmpError(ValueError):
    """A file the toolkit refuses to read; .reason is the toolkit's phrase."""

    reason: str
    filename: str

class Image:
    """A picture in memory: every pixel in full, its bit depth, palette and resolution."""

    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    @property
    def bit_depth(self) -> int:
        """1, 4, 8, 16, 24 or 32: the depth the image is saved at."""
    @property
    def palette(self) -> Optional[UInt8Array]:
        """(n, 3) uint8 RGB at 1, 4 and 8 bits, else None."""
    @property
    def resolution(self) -> Tuple[int, int]:
        """(horizontal, vertical) pixels per metre as stored; 0 is not set."""
    @resolution.setter
    def resolution(self, value: Tuple[int, int]) -> None: ...
    def to_numpy(self, *, carried_alpha: bool = False) -> UInt8Array:
        """(height, width, 4) uint8, top row first, RGBA; alpha 255 unless carried_alpha."""
    def indices(self) -> UInt8Array:
        """(height, width) uint8 palette indices at 1, 4 and 8 bits."""
    @staticmethod
    def from_numpy(
        array: npt.ArrayLike, bit_depth: int = 24, *, palette: Optional[npt.ArrayLike] = None
    ) -> "Image":
        """An image from a (height, width, 3 or 4) uint8 RGB(A) array, top row first."""
    def save(self, path: PathLike) -> None: ...
    def rescale(self, mode: str, value: int, *, max_pixels: Optional[int] = None) -> None:
        """Bilinear, in place, to 24 bits: mode 'P', 'W', 'H' or 'F'."""

class Rows(Iterator[Tuple[int, UInt8Array]]):
    """A file's rows, bottom row first: (y from the top, (width, 4) uint8 RGBA row)."""

    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    @property
    def bit_depth(self) -> int: ...
    def __iter__(self) -> "Rows": ...
    def __next__(self) -> Tuple[int, UInt8Array]: ...

def pallisk(source: PathLike, target: PathLike, threshold: int) -> int:
    """The exported function: 1 when the source cannot be loaded, else 999."""

def whiten(
    source: PathLike,
    target: PathLike,
    threshold: int,
    *,
    strict: bool = False,
    max_pixels: Optional[int] = None,
) -> None:
    """The pallisk command's whitening: same bytes, target replaced atomically."""

def load(path: PathLike, *, strict: bool = False, max_pixels: Optional[int] = None) -> Image: ...
def inspect(path: PathLike) -> dict[str, int]: ...
def rows(
    path: PathLike,
    *,
    strict: bool = False,
    max_pixels: Optional[int] = None,
    carried_alpha: bool = False,
) -> Rows: ...
