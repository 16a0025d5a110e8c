#pragma once
// A fresh directory for one test, removed afterwards.
#include "app/save_dir.h"

namespace eg::test {

class TempDir : public eg::TempDir {
 public:
  TempDir() : eg::TempDir("eg-test") {}
};

}  // namespace eg::test
