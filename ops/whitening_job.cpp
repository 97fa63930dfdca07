#include "korvel/ops/whitening_job.hpp"

#include <cerrno>
#include <functional>
#include <vector>

#include "bmp/stream/row_writer.hpp"
#include "bmp/stream/wide/wide_row_reader.hpp"
#include "ops/row_whitener.hpp"
#include "platform/file_identity.hpp"

namespace korvel {

struct WhiteningJob::Impl {
  // A file read widely is written as Load, WhitenFlatAreas and SaveToFile write its reading.
  bmp_detail::WideRowReader reader;
  LoadStatus opened = LoadStatus::kCannotOpen;

  // Opens the writer on the target; false when the target cannot be created.
  using OpenTarget =
      std::function<bool(bmp_detail::RowWriter& writer, const bmp_detail::RowFormat& format)>;
  WhitenResult Write(const OpenTarget& open, std::int32_t threshold);
};

WhiteningJob::WhiteningJob() : impl_(new Impl) {}
WhiteningJob::~WhiteningJob() = default;
WhiteningJob::WhiteningJob(WhiteningJob&&) noexcept = default;
WhiteningJob& WhiteningJob::operator=(WhiteningJob&&) noexcept = default;

LoadResult WhiteningJob::Open(const char* sourcePath, const ReadOptions& options) {
  impl_.reset(new Impl);
  impl_->opened = impl_->reader.Open(sourcePath, options);
  const bool withError =
      impl_->opened == LoadStatus::kCannotOpen || impl_->opened == LoadStatus::kReadFailed;
  return LoadResult{impl_->opened, withError ? impl_->reader.Error() : 0};
}

bool WhiteningJob::IsSource(const char* path) const {
  return impl_ && impl_->opened == LoadStatus::kLoaded &&
         platform::IsSameFile(impl_->reader.SourceFile(), path);
}

WhitenResult WhiteningJob::WriteTo(const char* targetPath, std::int32_t threshold) {
  if (IsSource(targetPath))
    return WhitenResult{LoadStatus::kLoaded, SaveStatus::kTargetIsSource, 0};
  return impl_->Write(
      [targetPath](bmp_detail::RowWriter& writer, const bmp_detail::RowFormat& format) {
        return writer.Open(targetPath, format);
      },
      threshold);
}

WhitenResult WhiteningJob::WriteTo(std::FILE* target, std::int32_t threshold) {
  return impl_->Write(
      [target](bmp_detail::RowWriter& writer, const bmp_detail::RowFormat& format) {
        if (target == nullptr) {
          errno = EBADF;
          return false;
        }
        writer.Open(target, format);
        return true;
      },
      threshold);
}

void WhiteningJob::Close() {
  impl_.reset(new Impl);
}

WhitenResult WhiteningJob::Impl::Write(const OpenTarget& open, std::int32_t threshold) {
  if (opened != LoadStatus::kLoaded) return WhitenResult{opened, SaveStatus::kSaved, 0};
  // Everything that allocates comes before the target is created: a failure then leaves no file.
  RowWhitener whitener(reader.BitDepth(), reader.Width(), reader.Palette().data(), reader.Masks(),
                       threshold);
  std::vector<std::uint8_t> row(std::size_t(whitener.RowLength()));

  // The image a load would give is saved with its palette and resolution as read.
  bmp_detail::RowFormat format;
  format.bitDepth = reader.BitDepth();
  format.width = reader.Width();
  format.height = reader.Height();
  format.xPixelsPerMeter = reader.XPixelsPerMeter();
  format.yPixelsPerMeter = reader.YPixelsPerMeter();
  format.palette = reader.Palette();
  format.alphaMask = reader.HasAlphaMask();
  bmp_detail::RowWriter writer;
  if (!open(writer, format))
    return WhitenResult{LoadStatus::kLoaded, SaveStatus::kCannotOpen, errno};
  for (std::int32_t k = 0; k < reader.Height(); ++k) {
    const std::uint8_t* stored = reader.NextFileRow();
    if (stored == nullptr && reader.Error() != 0) break;  // the rest of the rows are lost
    whitener.WhitenRow(stored, row.data());
    if (!writer.WriteFileRow(row.data())) break;  // nothing more is written after a failure
  }
  const bool closed = writer.Close();
  // A source that failed is the answer even when the target failed too: what was read is wrong.
  if (reader.Error() != 0)
    return WhitenResult{LoadStatus::kReadFailed, SaveStatus::kSaved, reader.Error()};
  if (!closed) {
    const int error = writer.Error();
    return WhitenResult{LoadStatus::kLoaded,
                        error == ENOMEM ? SaveStatus::kOutOfMemory : SaveStatus::kWriteFailed,
                        error};
  }
  return WhitenResult{};
}

WhitenResult WhitenFile(const char* sourcePath, const char* targetPath, std::int32_t threshold,
                        const ReadOptions& options) {
  WhiteningJob job;
  const LoadResult opened = job.Open(sourcePath, options);
  if (opened.status != LoadStatus::kLoaded) {
    return WhitenResult{opened.status, SaveStatus::kSaved, opened.error};
  }
  return job.WriteTo(targetPath, threshold);
}

}  // namespace korvel
