#include "cli/help.hpp"

#include <cstdio>

#ifndef KORVEL_VERSION
#define KORVEL_VERSION "unknown"
#endif

namespace korvel::cli {

void PrintHelp() {
  std::fputs(
      R"(usage:
  pallisk SOURCE TARGET THRESHOLD
      Whiten every pixel of the BMP file SOURCE whose brightness (blue + green + red)
      differs from the pixel below it by at most THRESHOLD, and write TARGET at the
      source's bit depth: the same bytes as the library's Pallisk function.
  pallisk inspect FILE...
      Print the file header and the information header of each FILE, field by field.
  pallisk rescale MODE VALUE SOURCE TARGET
      Rescale SOURCE with bilinear resampling and write TARGET at 24 bits. MODE (either
      case): P VALUE percent of the size, W new width VALUE, H new height VALUE,
      F fit the longer side to VALUE (at least 1). The other side keeps the proportions.
  pallisk --out-dir DIR [-j N] [--list FILE] [--list0 FILE] [--shard K/N|auto]
          THRESHOLD [SOURCE...]
      Whiten many files at once, each into DIR/<its file name>. --list FILE adds the
      sources named in FILE, one per line ("-" reads standard input); --list0 FILE adds
      sources separated by NUL bytes (find -print0). -j N runs N files at a time (default:
      one per hardware thread). A failing file is reported and the others go on; no file
      is written onto another source of the run.
      --shard K/N keeps slice K (0 to N-1) of N disjoint slices chosen by a hash of each
      file name, for array jobs; --shard auto reads K and N from SLURM_ARRAY_TASK_ID and
      SLURM_ARRAY_TASK_COUNT, or K from JOB_COMPLETION_INDEX with --shard-count N.
  pallisk --help | --version

--max-pixels N, given anywhere before "--", refuses a source (or a rescaled size) of more
than N pixels after reading its header, before anything is allocated or written.

THRESHOLD and VALUE are whole numbers from -2147483648 to 2147483647. Accepted sources:
uncompressed 1, 4, 8, 16, 24 or 32 bits per pixel, bottom-up rows, at most 2^28 pixels.
Targets are written to a temporary file beside them and renamed into place, so a failure or
a signal leaves an existing target (or a source that is also the target) as it was. For a
source called "inspect" or "rescale", or starting with "-": pallisk -- SOURCE TARGET THRESHOLD

Exit status: 0 done, 1 some file could not be read or written, 2 bad command line.
)",
      stdout);
}

void PrintVersion() {
  std::printf("pallisk (KorvelPallisk) %s\n", KORVEL_VERSION);
}

}  // namespace korvel::cli
