#include "sim/flaky_contact.h"

#include <cctype>
#include <cstdlib>

step_result flaky_parse(const std::string& text, flaky_setting& setting) {
  const job_error usage("--sim-flaky takes RATE[,LINE]: RATE from 0 to 1, LINE D0-D7 or A0-A14");
  const size_t comma = text.find(',');
  const std::string rate = text.substr(0, comma);
  char* end = nullptr;
  setting.rate = std::strtod(rate.c_str(), &end);
  if (rate.empty() || *end != 0 || !(setting.rate >= 0 && setting.rate <= 1)) return usage;
  if (comma == std::string::npos) return {};
  const std::string line = text.substr(comma + 1);
  if (line.size() < 2 || line.size() > 3) return usage;
  const char kind = char(std::toupper(static_cast<unsigned char>(line[0])));
  for (size_t i = 1; i < line.size(); i++)
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return usage;
  setting.line = std::atoi(line.c_str() + 1);
  setting.address_line = kind == 'A';
  if ((kind == 'D' && setting.line <= 7) || (kind == 'A' && setting.line <= 14)) return {};
  return usage;
}
