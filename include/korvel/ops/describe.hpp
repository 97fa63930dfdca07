// Every status of the toolkit as a short lower-case phrase for messages, such as "not a BMP
// file". A size limit is written as the number this build was configured with.
#pragma once

#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/save_status.hpp"
#include "korvel/ops/rescale.hpp"

namespace korvel {

const char* Describe(LoadStatus status);
const char* Describe(SaveStatus status);
const char* Describe(RescaleStatus status);

}  // namespace korvel
