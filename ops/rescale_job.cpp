/*
 * Rescales a BMP from a row reader straight into a 24-bit row writer, without holding the whole
 * picture. Open, from a path or from memory, replaces all state and opens the reader. Plan checks
 * the mode and size and builds the row rescaler. WriteTo then streams rows from the reader through
 * the rescaler to the writer, and only after that reports the reader's closing status. Width and
 * Height stay 0 until Plan succeeds. The path form of WriteTo refuses a target that is the same
 * file as a source opened by path.
 */
#include "korvel/ops/rescale_job.hpp"

#include <new>
#include <optional>

#include "korvel/image/limits.hpp"
#include "ops/rescale_geometry.hpp"
#include "ops/row_rescaler.hpp"
#include "platform/file_identity.hpp"

namespace korvel {

using rescale_detail::RowRescaler;
using rescale_detail::Size;

namespace {

// Rescaling reads the source's resolution, which stores the default into an unset one.
std::int32_t Resolution(std::int32_t pixelsPerMeter) {
  // Only 0 counts as unset; any other value, negative included, passes through unchanged.
  return pixelsPerMeter != 0 ? pixelsPerMeter : DefaultPixelsPerMeter;
}

}  // namespace

struct RescaleJob::Impl {
  BmpRowReader reader;
  ReadOptions options;
  // Set only when a path open succeeds; memory sources leave it empty, so WriteTo(path) skips the
  // same-file check.
  std::optional<platform::FileIdentity> sourceIdentity;
  std::optional<Size> result;
  // Engaged only after a successful Plan; Run dereferences it, so WriteTo needs Plan to have
  // answered kRescaled first.
  std::optional<RowRescaler> rescaler;

  Size Source() const { return {reader.Width(), reader.Height()}; }

  // Rescales into `target`; then the source's read failure, if any, comes first.
  RescaleFileResult Run(BmpRowWriter& target) {
    // A row the file's data does not hold arrives white, as a loaded image holds it.
    (void)rescaler->Run(
        [this](PixelBgra* row) {
          (void)reader.ReadRow(row);
          // Always true, so a short or failed read still lets the rescale finish; the read failure
          // is collected by Close below.
          return true;
        },
        [&target](std::int32_t, const PixelBgra* row) { return target.WriteRow(row); });
    // The reader's failure outranks the writer's, and is reported alongside SaveStatus::kSaved.
    const LoadResult read = reader.Close();
    if (read.status != LoadStatus::kLoaded) {
      return RescaleFileResult{read.status, SaveStatus::kSaved, read.error};
    }
    return RescaleFileResult{};
  }

  // Opens the writer through `open`, writes and closes it.
  template <typename Open>
  RescaleFileResult Write(Open&& open) {
    BmpRowWriter writer;
    const SaveResult opened = open(writer);
    if (opened.status != SaveStatus::kSaved) {
      return RescaleFileResult{LoadStatus::kLoaded, opened.status, opened.error};
    }
    const RescaleFileResult written = Run(writer);
    const SaveResult closed = writer.Close();
    // A failure during rescaling wins over the close's result, but the writer is still closed
    // first.
    if (!written.Rescaled()) return written;
    return RescaleFileResult{LoadStatus::kLoaded, closed.status, closed.error};
  }
};

RescaleJob::RescaleJob() : impl_(new Impl) {}
RescaleJob::~RescaleJob() = default;
RescaleJob::RescaleJob(RescaleJob&&) noexcept = default;
RescaleJob& RescaleJob::operator=(RescaleJob&&) noexcept = default;

LoadResult RescaleJob::Open(const char* sourcePath, const ReadOptions& options) {
  // A fresh Impl drops any earlier reader, plan and source identity.
  impl_.reset(new Impl);
  impl_->options = options;
  const LoadResult opened = impl_->reader.Open(sourcePath, options);
  if (opened.status == LoadStatus::kLoaded)
    impl_->sourceIdentity = platform::IdentityOf(sourcePath);
  return opened;
}

LoadStatus RescaleJob::Open(const std::uint8_t* data, std::size_t size,
                            const ReadOptions& options) {
  impl_.reset(new Impl);
  impl_->options = options;
  return impl_->reader.Open(data, size, options);
}

RescaleStatus RescaleJob::Plan(char mode, std::int32_t value) {
  impl_->result.reset();
  impl_->rescaler.reset();
  // Lower-case modes are folded to upper case, as RescaledSize expects.
  if (mode >= 'a' && mode <= 'z') mode = static_cast<char>(mode - 'a' + 'A');
  if (mode != 'P' && mode != 'W' && mode != 'H' && mode != 'F') {
    return RescaleStatus::kUnknownMode;
  }
  const std::optional<Size> size = rescale_detail::RescaledSize(mode, impl_->Source(), value);
  if (!size) return RescaleStatus::kSizeOutOfRange;
  const std::int64_t pixels = std::int64_t{size->width} * size->height;
  // The toolkit limit is checked before the caller's, so an oversize result reports
  // kOverPixelLimit even when maxPixels is lower.
  if (pixels > kMaxPixels) return RescaleStatus::kOverPixelLimit;
  if (pixels > impl_->options.maxPixels) return RescaleStatus::kOverCallerPixelLimit;
  try {
    // The rescaler is built here rather than in WriteTo, so a failed allocation shows up in Plan
    // as kOutOfMemory.
    impl_->rescaler.emplace(impl_->Source(), *size);
  } catch (const std::bad_alloc&) {
    return RescaleStatus::kOutOfMemory;
  }
  // Set last: after any refusal both result and rescaler stay empty, and Width and Height answer
  // 0.
  impl_->result = size;
  return RescaleStatus::kRescaled;
}

std::int32_t RescaleJob::Width() const {
  return impl_->result ? impl_->result->width : 0;
}
std::int32_t RescaleJob::Height() const {
  return impl_->result ? impl_->result->height : 0;
}
std::int32_t RescaleJob::XPixelsPerMeter() const {
  return Resolution(impl_->reader.XPixelsPerMeter());
}
std::int32_t RescaleJob::YPixelsPerMeter() const {
  return Resolution(impl_->reader.YPixelsPerMeter());
}

RescaleFileResult RescaleJob::WriteTo(BmpRowWriter& target) {
  return impl_->Run(target);
}

RescaleFileResult RescaleJob::WriteTo(const char* targetPath) {
  // Writing the source while reading it would destroy rows not yet read, so it is refused before
  // the target is created.
  if (impl_->sourceIdentity && platform::IdentityOf(targetPath) == impl_->sourceIdentity) {
    return RescaleFileResult{LoadStatus::kLoaded, SaveStatus::kTargetIsSource, 0};
  }
  return impl_->Write([&](BmpRowWriter& writer) {
    return writer.Open(targetPath, 24, Width(), Height(), nullptr, XPixelsPerMeter(),
                       YPixelsPerMeter());
  });
}

RescaleFileResult RescaleJob::WriteTo(std::FILE* target) {
  return impl_->Write([&](BmpRowWriter& writer) {
    return writer.Open(target, 24, Width(), Height(), nullptr, XPixelsPerMeter(),
                       YPixelsPerMeter());
  });
}

// The reader's closing status is discarded.
void RescaleJob::Close() {
  (void)impl_->reader.Close();
}

}  // namespace korvel
