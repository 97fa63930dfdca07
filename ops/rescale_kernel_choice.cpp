// Which row kernel runs: the widest the processor has. All give the same bytes.
#include "ops/rescale_kernel.hpp"
#include "ops/rescale_kernel_x86.hpp"

namespace korvel::rescale_detail {

std::vector<const RowKernel*> RunnableKernels() {
  std::vector<const RowKernel*> kernels{&PortableKernel()};
  for (const RowKernel* kernel : {Sse2Kernel(), Avx2Kernel()}) {
    if (kernel) kernels.push_back(kernel);
  }
  return kernels;
}

const RowKernel& FastestKernel() {
  static const RowKernel& chosen = *RunnableKernels().back();
  return chosen;
}

}  // namespace korvel::rescale_detail
