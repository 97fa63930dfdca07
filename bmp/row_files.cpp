// The public row reader and writer: thin owners of the internal ones.
#include "korvel/bmp/row_files.hpp"

#include <cerrno>

#include "bmp/stream/row_reader.hpp"
#include "bmp/stream/row_writer.hpp"
#include "bmp/stream/wide/wide_row_reader.hpp"
#include "image/standard_palette.hpp"
#include "korvel/image/bit_depths.hpp"
#include "korvel/image/limits.hpp"

namespace korvel {

// The reader's whole state, swapped for a fresh one by each Open and by Close, so nothing from an
// earlier file survives a reopen.
struct BmpRowReader::Impl {
  bmp_detail::WideRowReader reader;
  bool open = false;
  // Starts as kCannotOpen with errno 0, so Close on a reader never opened answers that.
  LoadResult opened{LoadStatus::kCannotOpen, 0};  // what Open answered
};

namespace {

// What a moved-from reader, which owns none, answers: the fields of one never opened.
const bmp_detail::WideRowReader& NeverOpened() {
  // A function-local static, built once on first use, with the default fields of a reader that was
  // never opened.
  static const bmp_detail::WideRowReader reader;
  return reader;
}

}  // namespace

// Every constructed reader owns an Impl; only a moved-from reader has a null impl_, which is why
// each accessor checks it.
BmpRowReader::BmpRowReader() : impl_(new Impl) {}
BmpRowReader::~BmpRowReader() = default;
// The defaulted moves transfer the unique_ptr and leave the source's impl_ null.
BmpRowReader::BmpRowReader(BmpRowReader&&) noexcept = default;
BmpRowReader& BmpRowReader::operator=(BmpRowReader&&) noexcept = default;

// The errno from the inner reader is kept only for kCannotOpen and kReadFailed. Other statuses,
// such as a failed format check, carry 0.
LoadResult BmpRowReader::Open(const char* path, const ReadOptions& options) {
  impl_.reset(new Impl);
  const LoadStatus status = impl_->reader.Open(path, options);
  impl_->open = status == LoadStatus::kLoaded;
  const bool withError = status == LoadStatus::kCannotOpen || status == LoadStatus::kReadFailed;
  impl_->opened = LoadResult{status, withError ? impl_->reader.Error() : 0};
  return impl_->opened;
}

// Returns only the status; the stored result always carries error 0.
LoadStatus BmpRowReader::Open(const std::uint8_t* data, std::size_t size,
                              const ReadOptions& options) {
  impl_.reset(new Impl);
  const LoadStatus status = impl_->reader.Open(data, size, options);
  impl_->open = status == LoadStatus::kLoaded;
  impl_->opened = LoadResult{status, 0};
  return status;
}

std::int32_t BmpRowReader::BitDepth() const {
  return (impl_ ? impl_->reader : NeverOpened()).BitDepth();
}
std::int32_t BmpRowReader::Width() const {
  return (impl_ ? impl_->reader : NeverOpened()).Width();
}
std::int32_t BmpRowReader::Height() const {
  return (impl_ ? impl_->reader : NeverOpened()).Height();
}
std::int32_t BmpRowReader::XPixelsPerMeter() const {
  return (impl_ ? impl_->reader : NeverOpened()).XPixelsPerMeter();
}
std::int32_t BmpRowReader::YPixelsPerMeter() const {
  return (impl_ ? impl_->reader : NeverOpened()).YPixelsPerMeter();
}

// White for a moved-from or unopened reader, a depth without a palette, or an index outside 0 to
// 255.
PixelBgra BmpRowReader::PaletteEntry(std::int32_t index) const {
  const std::int32_t depth = BitDepth();
  if (!impl_ || !impl_->open || !IsIndexedDepth(depth) || index < 0 || index >= 256) {
    return kWhite;
  }
  return impl_->reader.Palette()[std::size_t(index)];
}

// False for a moved-from or unopened reader, or when the inner reader gives no further row.
bool BmpRowReader::ReadRow(PixelBgra* row) {
  // Before a successful open there is no width to fill.
  return impl_ && impl_->open && impl_->reader.NextRow(row);
}

// A moved-from reader answers kCannotOpen with 0 here; any other reader answers the result Open
// stored.
LoadResult BmpRowReader::Close() {
  if (!impl_) return LoadResult{LoadStatus::kCannotOpen, 0};
  LoadResult answer = impl_->opened;
  // Only after a successful open can a later read error replace the stored result. A failed Open
  // has already put its error in opened.
  if (impl_->open && impl_->reader.Error() != 0) {
    answer = LoadResult{LoadStatus::kReadFailed, impl_->reader.Error()};
  }
  // The fresh Impl leaves the reader closed, so a second Close answers kCannotOpen with 0.
  impl_.reset(new Impl);
  return answer;
}

// rowsLeft counts down from the height as rows are accepted; Close compares it with zero.
struct BmpRowWriter::Impl {
  bmp_detail::RowWriter writer;
  bool open = false;
  std::int32_t rowsLeft = 0;

  // Checks the format before anything is created, then opens the writer through
  // openWriter(writer, format, error), which answers false with the failure's errno.
  template <typename OpenWriter>
  SaveResult Open(const OpenWriter& openWriter, std::int32_t bitDepth, std::int32_t width,
                  std::int32_t height, const PixelBgra* palette, std::int32_t xPixelsPerMeter,
                  std::int32_t yPixelsPerMeter);
};

// As for the reader, only a moved-from writer has a null impl_.
BmpRowWriter::BmpRowWriter() : impl_(new Impl) {}
BmpRowWriter::~BmpRowWriter() = default;
BmpRowWriter::BmpRowWriter(BmpRowWriter&&) noexcept = default;
BmpRowWriter& BmpRowWriter::operator=(BmpRowWriter&&) noexcept = default;

namespace {

// The headers and colour block the public writer's arguments ask for; false when the file
// cannot have them.
bool FormatFrom(std::int32_t bitDepth, std::int32_t width, std::int32_t height,
                const PixelBgra* palette, std::int32_t xPixelsPerMeter,
                std::int32_t yPixelsPerMeter, bmp_detail::RowFormat& format) {
  // The depth is checked first; a rejected format creates nothing and Open answers kInvalidFormat.
  if (!IsSupportedDepth(bitDepth)) return false;
  // The product is formed in 64 bits: 65536 × 65536 would overflow a 32-bit int before the
  // comparison.
  if (width < 1 || height < 1 || std::int64_t{width} * height > kMaxPixels) return false;
  format.bitDepth = bitDepth;
  format.width = width;
  format.height = height;
  format.xPixelsPerMeter = xPixelsPerMeter;
  format.yPixelsPerMeter = yPixelsPerMeter;
  // Entries past 2^depth stay white, as does the whole palette for depths without one.
  format.palette.fill(kWhite);
  if (IsIndexedDepth(bitDepth)) {
    // For example, depth 4 gives 16 entries, so a caller's palette must hold at least 16 colours.
    const std::int32_t entries = std::int32_t{1} << bitDepth;
    if (palette == nullptr) {
      FillStandardPalette(bitDepth, format.palette.data());
    } else {
      for (std::int32_t i = 0; i < entries; ++i) format.palette[std::size_t(i)] = palette[i];
    }
  }
  return true;
}

}  // namespace

template <typename OpenWriter>
SaveResult BmpRowWriter::Impl::Open(const OpenWriter& openWriter, std::int32_t bitDepth,
                                    std::int32_t width, std::int32_t height,
                                    const PixelBgra* palette, std::int32_t xPixelsPerMeter,
                                    std::int32_t yPixelsPerMeter) {
  bmp_detail::RowFormat format;
  if (!FormatFrom(bitDepth, width, height, palette, xPixelsPerMeter, yPixelsPerMeter, format)) {
    return SaveResult{SaveStatus::kInvalidFormat, 0};
  }
  int error = 0;
  // The error comes from the lambda: errno for a path, EBADF for a null stream.
  if (!openWriter(writer, format, error)) return SaveResult{SaveStatus::kCannotOpen, error};
  open = true;
  // Rows are counted only once the writer is open, so a failed Open leaves rowsLeft at 0.
  rowsLeft = height;
  return SaveResult{};
}

// Any writer opened earlier is released before the new arguments are checked.
SaveResult BmpRowWriter::Open(const char* path, std::int32_t bitDepth, std::int32_t width,
                              std::int32_t height, const PixelBgra* palette,
                              std::int32_t xPixelsPerMeter, std::int32_t yPixelsPerMeter) {
  impl_.reset(new Impl);
  return impl_->Open(
      [&](bmp_detail::RowWriter& writer, const bmp_detail::RowFormat& format, int& error) {
        if (writer.Open(path, format)) return true;
        // errno is read right after the failed writer.Open, before any other call can change it.
        error = errno;
        return false;
      },
      bitDepth, width, height, palette, xPixelsPerMeter, yPixelsPerMeter);
}

// A null stream is reported as EBADF; a non-null one is attached with no failure to report at this
// point.
SaveResult BmpRowWriter::Open(std::FILE* file, std::int32_t bitDepth, std::int32_t width,
                              std::int32_t height, const PixelBgra* palette,
                              std::int32_t xPixelsPerMeter, std::int32_t yPixelsPerMeter) {
  impl_.reset(new Impl);
  return impl_->Open(
      [&](bmp_detail::RowWriter& writer, const bmp_detail::RowFormat& format, int& error) {
        if (file == nullptr) {
          error = EBADF;
          return false;
        }
        writer.Open(file, format);
        return true;
      },
      bitDepth, width, height, palette, xPixelsPerMeter, yPixelsPerMeter);
}

bool BmpRowWriter::WriteRow(const PixelBgra* row) {
  // Rows beyond the height would make a file longer than its header says.
  if (!impl_ || !impl_->open || impl_->rowsLeft <= 0) return false;
  // The row is counted before it is written, so a row whose write fails still counts toward the
  // height.
  --impl_->rowsLeft;
  return impl_->writer.WriteRow(row);
}

SaveResult BmpRowWriter::Close() {
  if (!impl_ || !impl_->open) return SaveResult{SaveStatus::kCannotOpen, 0};
  // Cleared first, so a second Close answers kCannotOpen whatever this one answers.
  impl_->open = false;
  const bool closed = impl_->writer.Close();
  if (!closed) {
    const int error = impl_->writer.Error();
    // An ENOMEM from the writer is reported as out of memory; any other errno is reported as a
    // write failure.
    return SaveResult{error == ENOMEM ? SaveStatus::kOutOfMemory : SaveStatus::kWriteFailed, error};
  }
  // A write or close failure is reported ahead of a short row count; a file closed with rows
  // missing answers kIncomplete.
  if (impl_->rowsLeft != 0) return SaveResult{SaveStatus::kIncomplete, 0};
  return SaveResult{};
}

}  // namespace korvel
