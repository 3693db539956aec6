// The register's lists as short texts for test expectations: "A D" and "A,B A,C D,E".
#pragma once

#include <string>
#include <vector>

#include "register/equal_blood.h"

inline std::string Heads(const EqualBlood& reg) {
  std::string out;
  for (const std::string& h : reg.HeadNames()) out += (out.empty() ? "" : " ") + h;
  return out;
}

inline std::string Pairs(const std::vector<EqualPair>& pairs) {
  std::string out;
  for (const EqualPair& p : pairs) out += (out.empty() ? "" : " ") + p.Head + "," + p.Member;
  return out;
}
