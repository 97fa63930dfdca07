#include "korvel/ops/rescale_job.hpp"

#include <cerrno>
#include <functional>
#include <new>
#include <optional>

#include "bmp/stream/row_reader.hpp"
#include "bmp/stream/row_writer.hpp"
#include "korvel/image/limits.hpp"
#include "ops/rescale_geometry.hpp"
#include "ops/row_rescaler.hpp"

namespace korvel {

using rescale_detail::RowRescaler;
using rescale_detail::Size;

struct RescaleJob::Impl {
  bmp_detail::RowReader reader;
  ReadOptions options;
  std::optional<Size> result;
  std::optional<RowRescaler> rescaler;

  Size Source() const { return {reader.Width(), reader.Height()}; }

  bmp_detail::RowFormat Format() const {
    bmp_detail::RowFormat format;
    format.bitDepth = 24;
    format.width = result->width;
    format.height = result->height;
    format.xPixelsPerMeter = Resolution(reader.XPixelsPerMeter());
    format.yPixelsPerMeter = Resolution(reader.YPixelsPerMeter());
    return format;
  }

  // Rescaling reads the source's resolution, which stores the default into an unset one.
  static std::int32_t Resolution(std::int32_t pixelsPerMeter) {
    return pixelsPerMeter != 0 ? pixelsPerMeter : DefaultPixelsPerMeter;
  }

  bool Run(const std::function<bool(const PixelBgra*)>& write) {
    // A row the file's data does not hold arrives white, as a loaded image holds it.
    return rescaler->Run([this](PixelBgra* row) { (void)reader.NextRow(row); },
                         [&write](std::int32_t, const PixelBgra* row) { return write(row); });
  }

  // Opens the target through `open` and writes into it.
  using OpenTarget =
      std::function<bool(bmp_detail::RowWriter& writer, const bmp_detail::RowFormat& format)>;
  bool Write(const OpenTarget& open, int* error) {
    bmp_detail::RowWriter writer;
    if (!open(writer, Format())) {
      *error = errno;
      return false;
    }
    (void)Run([&writer](const PixelBgra* row) { return writer.WriteRow(row); });
    const bool closed = writer.Close();
    *error = writer.Error();
    return closed;
  }
};

RescaleJob::RescaleJob() : impl_(new Impl) {}
RescaleJob::~RescaleJob() = default;
RescaleJob::RescaleJob(RescaleJob&&) noexcept = default;
RescaleJob& RescaleJob::operator=(RescaleJob&&) noexcept = default;

LoadStatus RescaleJob::Open(const char* sourcePath, const ReadOptions& options, int* openError) {
  impl_.reset(new Impl);
  impl_->options = options;
  return impl_->reader.Open(sourcePath, options.maxPixels, openError);
}

LoadStatus RescaleJob::Open(const std::uint8_t* data, std::size_t size,
                            const ReadOptions& options) {
  impl_.reset(new Impl);
  impl_->options = options;
  return impl_->reader.Open(data, size, options.maxPixels);
}

RescaleStatus RescaleJob::Plan(char mode, std::int32_t value) {
  impl_->result.reset();
  impl_->rescaler.reset();
  if (mode >= 'a' && mode <= 'z') mode = static_cast<char>(mode - 'a' + 'A');
  if (mode != 'P' && mode != 'W' && mode != 'H' && mode != 'F') {
    return RescaleStatus::kUnknownMode;
  }
  const std::optional<Size> size = rescale_detail::RescaledSize(mode, impl_->Source(), value);
  if (!size) return RescaleStatus::kSizeOutOfRange;
  const std::int64_t pixels = std::int64_t{size->width} * size->height;
  if (pixels > kMaxPixels) return RescaleStatus::kOverPixelLimit;
  if (pixels > impl_->options.maxPixels) return RescaleStatus::kOverCallerPixelLimit;
  try {
    impl_->rescaler.emplace(impl_->Source(), *size);
  } catch (const std::bad_alloc&) {
    return RescaleStatus::kOutOfMemory;
  }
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
  return Impl::Resolution(impl_->reader.XPixelsPerMeter());
}
std::int32_t RescaleJob::YPixelsPerMeter() const {
  return Impl::Resolution(impl_->reader.YPixelsPerMeter());
}

bool RescaleJob::WriteTo(BmpRowWriter& target) {
  if (!impl_->result) return false;
  return impl_->Run([&target](const PixelBgra* row) { return target.WriteRow(row); });
}

bool RescaleJob::WriteTo(const char* targetPath, int* error) {
  if (!impl_->result) return false;
  return impl_->Write(
      [targetPath](bmp_detail::RowWriter& writer, const bmp_detail::RowFormat& format) {
        return writer.Open(targetPath, format);
      },
      error);
}

bool RescaleJob::WriteTo(std::FILE* target, int* error) {
  if (!impl_->result) return false;
  return impl_->Write(
      [target](bmp_detail::RowWriter& writer, const bmp_detail::RowFormat& format) {
        writer.Open(target, format);
        return true;
      },
      error);
}

}  // namespace korvel
