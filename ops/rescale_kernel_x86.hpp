// The x86-64 row kernels; null where the processor (or the build's target) lacks them.
#pragma once

#include "ops/rescale_kernel.hpp"

namespace korvel::rescale_detail {

const RowKernel* Sse2Kernel();
const RowKernel* Avx2Kernel();

}  // namespace korvel::rescale_detail
