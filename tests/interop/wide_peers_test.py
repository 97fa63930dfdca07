#!/usr/bin/env python3
"""The wide reading against other readers: every file of the BMP Suite and of
tests/fixtures/wide/ is decoded by this library (Formats::kWide) and by Pillow, ImageMagick and
stb_image, and must equal, pixel for pixel, the peer its row of the table names.

Run: ctest --preset release -R WidePeers
  or python3 tests/interop/wide_peers_test.py build/release/tests/korvel_wide_decode .
  (--survey prints which peers each file equals, to fill in the table.)
Needs Debian's python3-pil and imagemagick (tools/install-deps.sh test).
"""

from __future__ import annotations

import shutil
import tempfile
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Optional

from PIL import Image

Picture = tuple[int, int, bytes]  # width, height, RGBA bytes top row first


def read_pam(data: bytes) -> Picture:
    """A PAM picture of 1 to 4 channels, widened to RGBA."""
    end = data.index(b"ENDHDR\n") + len(b"ENDHDR\n")
    fields = dict(line.split(" ", 1) for line in data[:end].decode().splitlines()[1:-1])
    width, height, depth = int(fields["WIDTH"]), int(fields["HEIGHT"]), int(fields["DEPTH"])
    if int(fields["MAXVAL"]) != 255:
        raise ValueError("PAM of more than 8 bits")
    body = data[end:end + width * height * depth]
    if depth == 4:
        return width, height, body
    rgba = bytearray()
    for i in range(0, len(body), depth):
        px = body[i:i + depth]
        grey = depth <= 2
        rgb = bytes([px[0]] * 3) if grey else px[:3]
        alpha = px[-1] if depth in (2, 4) else 255
        rgba += rgb + bytes([alpha])
    return width, height, bytes(rgba)


def decode_with_tool(tool: str, which: str, path: Path) -> Picture | str:
    done = subprocess.run([tool, which, str(path)], capture_output=True)
    if done.returncode != 0:
        return done.stderr.decode().strip() or f"exit {done.returncode}"
    return read_pam(done.stdout)


def decode_pillow(path: Path) -> Picture | str:
    try:
        with Image.open(path) as image:
            rgba = image.convert("RGBA")
            return rgba.width, rgba.height, rgba.tobytes()
    except Exception as error:  # Pillow refuses with many exception types
        return f"{type(error).__name__}: {error}"


MAGICK = shutil.which("convert-im6.q16") or shutil.which("magick")


def decode_magick(path: Path) -> Picture | str:
    if MAGICK is None:
        return "ImageMagick not installed"
    done = subprocess.run([MAGICK, f"bmp:{path}[0]", "-depth", "8", "-alpha", "on", "pam:-"],
                          capture_output=True, timeout=60)
    # ImageMagick writes what it could read even when it also reports an error (a run-length
    # stream that ends early): that picture is its decoding.
    if not done.stdout.startswith(b"P7"):
        return done.stderr.decode().strip().splitlines()[0] if done.stderr else "failed"
    return read_pam(done.stdout)


@dataclass(frozen=True)
class Case:
    name: str  # relative to the BMP Suite or to tests/fixtures/wide/
    peer: Optional[str]  # "pillow", "magick" or "stb"; None: refused with `refusal`
    refusal: str = ""
    alpha: bool = False  # compare alpha too (files with an alpha mask)
    # 16-bit files read as every 16-bit file is read here: each channel's field times 8, where
    # peers stretch it to 255; the peer's picture is compared through that rule.
    times8: bool = False
    # The file the peer decodes in place of this one: the same picture in a form it reads
    # (a file name, or "as 4 bits" for a 2-bit file rewritten at 4 bits).
    twin: str = ""
    # Why no peer reads the file as this library does. With peer "strict" the wide reading must
    # equal the strict one; with another peer only the size is compared.
    deliberate: str = ""


def two_bits_as_four(path: Path, out: Path) -> Path:
    """A 2-bit file rewritten at 4 bits with the same palette, rows and header otherwise."""
    data = bytearray(path.read_bytes())
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = abs(int.from_bytes(data[22:26], "little", signed=True))
    old_row = (2 * width + 31) // 32 * 4
    new_row = (4 * width + 31) // 32 * 4
    rows = bytearray()
    for r in range(height):
        row = data[offset + r * old_row:offset + (r + 1) * old_row]
        indices = [row[c // 4] >> (6 - 2 * (c % 4)) & 3 for c in range(width)]
        packed = bytearray(new_row)
        for c, v in enumerate(indices):
            packed[c // 2] |= v << (4 if c % 2 == 0 else 0)
        rows += packed
    data[28:30] = (4).to_bytes(2, "little")
    out.write_bytes(bytes(data[:offset]) + bytes(rows))
    return out


def masks16(path: Path) -> list[int]:
    """Red, green and blue masks of a 16-bit file, as this library reads them."""
    data = path.read_bytes()
    if int.from_bytes(data[30:34], "little") == 3:
        return [int.from_bytes(data[54 + 4 * i:58 + 4 * i], "little") & 0xFFFF for i in range(3)]
    return [0x7C00, 0x03E0, 0x001F]


def times8(peer_value: int, mask: int) -> int:
    """A 16-bit channel as read here, from a peer's reading of it: the peer widened the
    field's n bits to 8 by repeating them, so its top n bits are the field. Here the field
    stands where the mask puts it, shifted down until the mask is at most 31, times 8."""
    if mask == 0:
        return 0
    low = (mask & -mask).bit_length() - 1
    bits = bin(mask >> low).count("1")
    field = peer_value >> (8 - bits) if bits <= 8 else peer_value << (bits - 8)
    shift = 0
    while mask >> shift > 31:
        shift += 1
    return ((field << low) >> shift) * 8 & 0xFF


def same(ours: Picture, peer: Picture, case: Case, path: Optional[Path] = None) -> Optional[str]:
    """None when equal, else where they first differ."""
    if ours[:2] != peer[:2]:
        return f"size: have {ours[0]}x{ours[1]}, peer {peer[0]}x{peer[1]}"
    a, b = ours[2], peer[2]
    masks = masks16(path) if case.times8 and path else []
    for i in range(0, len(a), 4):
        channels = 4 if case.alpha else 3
        have = a[i:i + channels]
        want = b[i:i + channels]
        if masks:
            want = bytes(times8(want[c], masks[c]) for c in range(3))
        if have != want:
            pixel = i // 4
            return (f"pixel ({pixel % ours[0]}, {pixel // ours[0]}): "
                    f"have {tuple(have)}, want {tuple(want)}")
    return None


PEERS: dict[str, Callable[[Path], Picture | str]] = {}


def main() -> int:
    tool, source = sys.argv[1], Path(sys.argv[2])
    survey = "--survey" in sys.argv
    PEERS["pillow"] = decode_pillow
    PEERS["magick"] = decode_magick
    PEERS["stb"] = lambda path: decode_with_tool(tool, "stb", path)
    suite = Path(__file__).resolve().parents[3] / "shared" / "bmpsuite"
    if not suite.is_dir():
        suite = Path("/work/shared/bmpsuite")
    fixtures = source / "tests" / "fixtures" / "wide"
    from wide_peers_table import CASES  # noqa: E402  (beside this file)

    def where(name: str) -> Path:
        return fixtures / name if (fixtures / name).exists() else suite / name

    if "--diff" in sys.argv:
        path = where(sys.argv[sys.argv.index("--diff") + 1])
        ours = decode_with_tool(tool, "ours", path)
        for peer, decode in PEERS.items():
            got = decode(path)
            if isinstance(ours, str) or isinstance(got, str):
                print(peer, ours if isinstance(ours, str) else "",
                      got if isinstance(got, str) else "")
            else:
                print(peer, same(ours, got, Case("", None)))
        return 0

    if survey:
        names = sorted(str(p.relative_to(suite)) for p in suite.glob("*/*.bmp"))
        names += sorted(p.name for p in fixtures.glob("*.bmp"))
        for name in names:
            path = where(name)
            ours = decode_with_tool(tool, "ours", path)
            if isinstance(ours, str):
                peers = [p for p, d in PEERS.items() if not isinstance(d(path), str)]
                print(f"{name}: refused ({ours}); read by {peers}")
                continue
            for times8 in (False, True):
                for alpha in (True, False):
                    case = Case(name, None, alpha=alpha, times8=times8)
                    matches = []
                    for peer, decode in PEERS.items():
                        got = decode(path)
                        if not isinstance(got, str) and same(ours, got, case, path) is None:
                            matches.append(peer)
                    if matches:
                        break
                if matches:
                    break
            print(f"{name}: equals {matches} alpha={alpha} times8={times8}")
        return 0

    PEERS["strict"] = lambda path: decode_with_tool(tool, "strict", path)
    scratch = Path(tempfile.mkdtemp())
    failures = 0
    for case in CASES:
        path = where(case.name)
        ours = decode_with_tool(tool, "ours", path)
        peer_path = path
        if case.twin == "as 4 bits":
            peer_path = two_bits_as_four(path, scratch / "as4.bmp")
        elif case.twin:
            peer_path = where(case.twin)
        if case.peer is None:
            verdict = ("ok" if ours == case.refusal else
                       f"FAIL: have {'a picture' if not isinstance(ours, str) else ours!r}, "
                       f"want refusal {case.refusal!r}")
        elif isinstance(ours, str):
            verdict = f"FAIL: refused ({ours}), want {case.peer}'s picture"
        else:
            peer = PEERS[case.peer](peer_path)
            if isinstance(peer, str):
                verdict = f"FAIL: {case.peer} no longer reads it ({peer})"
            elif case.deliberate and case.peer != "strict":
                verdict = ("ok" if ours[:2] == peer[:2] else
                           f"FAIL: size {ours[:2]}, {case.peer}'s {peer[:2]}")
            else:
                full = case.peer == "strict"
                problem = same(ours, peer, Case(case.name, case.peer, alpha=case.alpha or full,
                                                times8=case.times8), path)
                verdict = "ok" if problem is None else f"FAIL: {problem}"
            if case.deliberate and verdict == "ok":
                verdict += f" ({case.deliberate})"
        failures += not verdict.startswith("ok")
        print(f"{case.name}: {'refused' if case.peer is None else 'equals ' + case.peer}: "
              f"{verdict}")
    print(f"{len(CASES) - failures} of {len(CASES)} files as the table says")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.path.insert(0, str(Path(__file__).resolve().parent))
    sys.exit(main())
