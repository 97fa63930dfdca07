"""korvel.Image, korvel.load, korvel.rows and korvel.inspect, with Pillow as the oracle."""

from __future__ import annotations

import errno
import struct
import subprocess
from pathlib import Path

import numpy as np
import pytest
from PIL import Image as PilImage

import korvel
from conftest import DEPTHS, bmpsuite_files, random_picture


def read_or_none(read, path):
    try:
        return read(path)
    except Exception:  # a refusal by either reader: only files both read are compared
        return None


def pillow_rgba(path: Path):
    with PilImage.open(path) as picture:
        return np.asarray(picture.convert("RGBA"))


def suite_id(path: Path) -> str:
    return f"{path.parent.name}/{path.name}"


# Where the two readers differ by design, each file's comparison says how.
def high_bits_equal(ours, pillow, path):
    # 16-bit channels: the toolkit widens 5 and 6 bits by a shift (low bits zero), Pillow
    # replicates the high bits into the low ones. The bits the file holds must agree.
    assert np.array_equal(ours[..., :3] >> 3, pillow[..., :3] >> 3)
    assert np.array_equal(ours[..., 3], pillow[..., 3])


def missing_entries_white(ours, pillow, path):
    # Indices past the file's palette: the toolkit gives its white for an entry the file does
    # not supply, Pillow an entry of its own default palette. Every other pixel agrees.
    differ = (ours != pillow).any(axis=2)
    assert differ.any()
    assert (ours[differ] == 255).all()


SPECIAL = {"pal8badindex.bmp": missing_entries_white}


def compare(ours, pillow, path):
    if path.name in SPECIAL:
        SPECIAL[path.name](ours, pillow, path)
    elif korvel.inspect(path)["biBitCount"] == 16:
        high_bits_equal(ours, pillow, path)
    else:
        assert np.array_equal(ours, pillow)


# Only files both readers read are compared, through the strict reader (the whitening filter's).
# Pillow alone reads compressed, top-down and OS/2 files and 32-bit bit fields, which the strict
# reader refuses (the wide reader, strict=False, is for them); the toolkit alone reads files
# Pillow refuses as damaged (short pixel data, which reads as white; odd header and palette
# sizes; 16-bit masks other than 5-5-5 and 5-6-5, read as 5-6-5), as its own tests specify.
BOTH_READ = [
    p
    for p in bmpsuite_files()
    if read_or_none(lambda q: korvel.load(q, strict=True), p) is not None
    and read_or_none(pillow_rgba, p) is not None
]


def test_the_suite_has_files_both_readers_read():
    # Guards the table below against an empty or missing suite.
    assert len(BOTH_READ) >= 20


@pytest.mark.parametrize("path", BOTH_READ, ids=suite_id)
def test_to_numpy_matches_pillow(path):
    compare(korvel.load(path, strict=True).to_numpy(), pillow_rgba(path), path)


@pytest.mark.parametrize("path", BOTH_READ, ids=suite_id)
def test_rows_stream_what_load_gives(path):
    whole = korvel.load(path, strict=True).to_numpy()
    rows = korvel.rows(path, strict=True)
    assert (rows.width, rows.height) == (whole.shape[1], whole.shape[0])
    seen = [(y, row.copy()) for y, row in rows]
    # Bottom row first, as files store them; each row is the image's row y.
    assert [y for y, _ in seen] == list(range(whole.shape[0] - 1, -1, -1))
    for y, row in seen:
        assert np.array_equal(row, whole[y])


@pytest.mark.parametrize("depth", DEPTHS)
def test_saved_arrays_read_back_in_pillow_as_given(tmp_path, depth):
    # Orientation and channel order against an independent reader, at every depth.
    rng = np.random.default_rng(depth)
    if depth in (1, 4, 8):
        palette = rng.integers(0, 256, size=(2**depth, 3), dtype=np.uint8)
        indices = rng.integers(0, 2**depth, size=(9, 13), dtype=np.uint8)
        pixels = palette[indices]
        image = korvel.Image.from_numpy(pixels, bit_depth=depth, palette=palette)
        assert np.array_equal(image.palette, palette)
        # Random palettes may repeat a colour: the saved index is the first of equal entries.
        assert np.array_equal(palette[image.indices()], pixels)
    else:
        pixels = rng.integers(0, 256, size=(9, 13, 3), dtype=np.uint8)
        image = korvel.Image.from_numpy(pixels, bit_depth=depth)
        assert image.palette is None
    image.save(tmp_path / "out.bmp")
    expected = pixels if depth != 16 else pixels & 0xF8  # 5 bits a channel
    ours = korvel.load(tmp_path / "out.bmp").to_numpy()
    assert np.array_equal(ours[..., :3], expected)
    assert (ours[..., 3] == 255).all()
    theirs = pillow_rgba(tmp_path / "out.bmp")
    assert np.array_equal(theirs[..., :3] >> 3 if depth == 16 else theirs[..., :3],
                          expected >> 3 if depth == 16 else expected)


def test_pil_fromarray_shows_the_picture(tmp_path):
    source = random_picture(tmp_path / "source.bmp", 24)
    array = korvel.load(source).to_numpy()
    shown = np.asarray(PilImage.fromarray(array, "RGBA").convert("RGBA"))
    assert np.array_equal(shown, pillow_rgba(source))


def test_a_fourth_byte_is_carried_through_32_bits(tmp_path):
    rng = np.random.default_rng(1)
    pixels = rng.integers(0, 256, size=(5, 7, 4), dtype=np.uint8)
    korvel.Image.from_numpy(pixels, bit_depth=32).save(tmp_path / "a.bmp")
    loaded = korvel.load(tmp_path / "a.bmp")
    assert np.array_equal(loaded.to_numpy(carried_alpha=True), pixels)
    assert (loaded.to_numpy()[..., 3] == 255).all()


def test_from_numpy_accepts_views_and_other_integer_types():
    base = np.arange(4 * 6 * 3, dtype=np.int64).reshape(6, 4, 3)
    image = korvel.Image.from_numpy(base.transpose(1, 0, 2))  # not C-contiguous
    assert (image.width, image.height) == (6, 4)
    assert np.array_equal(image.to_numpy()[..., :3], base.transpose(1, 0, 2).astype(np.uint8))


@pytest.mark.parametrize(
    "array, kwargs, words",
    [
        (np.zeros((4, 4), np.uint8), {}, "shape"),
        (np.zeros((4, 4, 2), np.uint8), {}, "shape"),
        (np.zeros((0, 4, 3), np.uint8), {}, "height and width"),
        (np.zeros((4, 4, 3), np.uint8), {"bit_depth": 12}, "bit_depth"),
        (np.zeros((4, 4, 3), np.uint8), {"bit_depth": 24, "palette": np.zeros((2, 3), np.uint8)},
         "palette"),
        (np.zeros((4, 4, 3), np.uint8), {"bit_depth": 1, "palette": np.zeros((3, 3), np.uint8)},
         "palette"),
    ],
    ids=["2 dimensions", "2 channels", "no rows", "bad depth", "palette at 24", "palette too long"],
)
def test_from_numpy_refuses_what_it_cannot_make(array, kwargs, words):
    with pytest.raises(ValueError, match=words):
        korvel.Image.from_numpy(array, **kwargs)


def test_indices_need_a_palette():
    with pytest.raises(ValueError, match="no palette"):
        korvel.Image.from_numpy(np.zeros((2, 2, 3), np.uint8)).indices()


@pytest.mark.parametrize("mode, value", [("P", 50), ("p", 250), ("W", 10), ("H", 3), ("F", 20)])
def test_rescale_matches_the_command(tmp_path, pallisk_command, mode, value):
    source = random_picture(tmp_path / "source.bmp", 8)
    subprocess.run([pallisk_command, "rescale", mode, str(value), str(source),
                    str(tmp_path / "command.bmp")], check=True)
    image = korvel.load(source)
    image.rescale(mode, value)
    assert image.bit_depth == 24 and image.palette is None
    image.save(tmp_path / "module.bmp")
    assert (tmp_path / "module.bmp").read_bytes() == (tmp_path / "command.bmp").read_bytes()


@pytest.mark.parametrize(
    "mode, value, kwargs, words",
    [
        ("X", 10, {}, "mode"),
        ("PW", 10, {}, "one letter"),
        ("W", 2**31 - 1, {}, "too large"),
        ("P", 200, {"max_pixels": 100}, ""),
    ],
    ids=["unknown mode", "two letters", "over the limit", "over max_pixels"],
)
def test_rescale_refusals_leave_the_image(tmp_path, mode, value, kwargs, words):
    image = korvel.load(random_picture(tmp_path / "source.bmp", 24))
    before = image.to_numpy()
    with pytest.raises(ValueError, match=words):
        image.rescale(mode, value, **kwargs)
    assert np.array_equal(image.to_numpy(), before)


def test_resolution_is_stored_and_saved(tmp_path):
    image = korvel.Image.from_numpy(np.zeros((2, 2, 3), np.uint8))
    assert image.resolution == (0, 0)
    image.resolution = (1000, 2000)
    image.save(tmp_path / "a.bmp")
    assert korvel.load(tmp_path / "a.bmp").resolution == (1000, 2000)
    header = korvel.inspect(tmp_path / "a.bmp")
    assert (header["biXPelsPerMeter"], header["biYPelsPerMeter"]) == (1000, 2000)


@pytest.mark.parametrize("read", [korvel.load, korvel.rows], ids=["load", "rows"])
def test_readers_refuse_with_reasons(tmp_path, read):
    source = random_picture(tmp_path / "source.bmp", 24)  # 37 x 23
    read(source, max_pixels=37 * 23)
    with pytest.raises(korvel.BmpError, match="limit"):
        read(source, max_pixels=37 * 23 - 1)
    with pytest.raises(ValueError, match="max_pixels"):
        read(source, max_pixels=0)
    with pytest.raises(FileNotFoundError) as missing:
        read(tmp_path / "missing.bmp")
    assert missing.value.errno == errno.ENOENT
    assert missing.value.filename == str(tmp_path / "missing.bmp")
    (tmp_path / "short.bmp").write_bytes(source.read_bytes()[:30])
    with pytest.raises(korvel.BmpError) as short:
        read(tmp_path / "short.bmp")
    assert short.value.filename == str(tmp_path / "short.bmp")


def test_save_failure_is_an_os_error(tmp_path):
    image = korvel.Image.from_numpy(np.zeros((2, 2, 3), np.uint8))
    with pytest.raises(FileNotFoundError) as raised:
        image.save(tmp_path / "no" / "a.bmp")
    assert raised.value.filename == str(tmp_path / "no" / "a.bmp")


FIELDS = ("bfType bfSize bfReserved1 bfReserved2 bfOffBits biSize biWidth biHeight biPlanes "
          "biBitCount biCompression biSizeImage biXPelsPerMeter biYPelsPerMeter biClrUsed "
          "biClrImportant").split()


@pytest.mark.parametrize("path", bmpsuite_files()[::7], ids=suite_id)
def test_inspect_gives_the_header_fields(path):
    data = path.read_bytes()
    header = korvel.inspect(path)
    if len(data) >= 54:
        values = struct.unpack("<HIHHIIiiHHIIiiII", data[:54])
        assert {name: header[name] for name in FIELDS} == dict(zip(FIELDS, values))
    assert header["header_bytes"] == min(len(data), 54)


def test_inspect_reports_how_much_of_a_short_file_it_read(tmp_path):
    (tmp_path / "short.bmp").write_bytes(b"BM\x10\x00")
    header = korvel.inspect(tmp_path / "short.bmp")
    assert header["header_bytes"] == 4 and header["bfType"] == 0x4D42
    with pytest.raises(FileNotFoundError):
        korvel.inspect(tmp_path / "missing.bmp")


def test_threads_sharing_one_image_or_rows_iterator_each_get_whole_answers(tmp_path):
    # The GIL is released inside every call, so the module's own locks keep a shared image or
    # iterator consistent: each row is handed out once, and arrays are never half-made.
    import threading

    source = random_picture(tmp_path / "source.bmp", 24, width=400, height=300)
    image = korvel.load(source)
    expected = image.to_numpy()
    rows = korvel.rows(source)
    seen: list[int] = []
    arrays_ok: list[bool] = []

    def work() -> None:
        for y, row in rows:
            seen.append(y)
            arrays_ok.append(np.array_equal(row, expected[y]))
        arrays_ok.append(np.array_equal(image.to_numpy(), expected))

    threads = [threading.Thread(target=work) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=60)
    assert sorted(seen) == list(range(300))
    assert all(arrays_ok) and len(arrays_ok) == 304
