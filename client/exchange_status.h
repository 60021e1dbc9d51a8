#pragma once

#include <string>

// Why a get or set got no usable answer, from the library status that ended it: the status in
// words and the result code of the answer.
std::string exchangeStatusText(int status);
