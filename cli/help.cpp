/*
 * Prints the command's help text and its version to standard output.
 */
#include "cli/help.hpp"

#include <cstdio>

#ifndef KORVEL_VERSION
// A build that does not define KORVEL_VERSION still compiles, and its version line then reads
// "unknown".
#define KORVEL_VERSION "unknown"
#endif

namespace korvel::cli {

void PrintHelp() {
  // The whole help is one raw string literal written with fputs, so it appears exactly as laid out
  // here, begins with "usage:" and no blank line, and ends with the newline inside the literal,
  // since fputs adds none. It describes the forms, options, pixel limits, accepted BMP variants
  // and exit codes that the rest of the command applies. A change to any of those elsewhere leaves
  // this text out of date until it is changed here too.
  std::fputs(
      R"(usage:
  pallisk SOURCE TARGET THRESHOLD
      Whiten every pixel of the BMP file SOURCE whose brightness (blue + green + red)
      differs from the pixel below it by at most THRESHOLD, and write TARGET at the
      source's bit depth: the same bytes as the library's Pallisk function.
  pallisk inspect FILE...
      Print the file header and the information header of each FILE, field by field
      (OS/2 headers under their own names), with its bit masks.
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
--strict, given anywhere before "--", reads sources as the library's Pallisk does and
refuses exactly what it refuses.

THRESHOLD and VALUE are whole numbers from -2147483648 to 2147483647. Accepted sources, at
most 2^28 pixels: by default every BMP that common readers take: 1, 2, 4, 8, 16, 24 and 32
bits per pixel, bottom-up or top-down rows, RLE8 and RLE4, bit masks at 16 and 32 bits
(alpha included), OS/2 1.x and 2.x headers. Still refused: embedded JPEG or PNG, Huffman 1D,
24-bit run lengths, 64 bits per pixel. With --strict: uncompressed 1, 4, 8, 16, 24 or 32
bits, bottom-up rows, bit masks at 16 bits only. A file that --strict accepts gives the same
bytes either way; any other source is written uncompressed and bottom-up at its own depth
with its palette (a 2-bit one at 4 bits; a 32-bit one with an alpha mask keeps it).
Targets are written to a temporary file beside them and renamed into place, so a failure or
a signal leaves an existing target (or a source that is also the target) as it was. For a
source called "inspect" or "rescale", or starting with "-": pallisk -- SOURCE TARGET THRESHOLD

Exit status: 0 done, 1 some file could not be read or written, 2 bad command line.
)",
      stdout);
}

void PrintVersion() {
  // The version goes to standard output like the help text, so "pallisk --version" can be captured
  // by a script.
  std::printf("pallisk (KorvelPallisk) %s\n", KORVEL_VERSION);
}

}  // namespace korvel::cli
