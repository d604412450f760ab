// An importer that ends in the way its file is named for ("crash", "hang", "exit3", "exit1",
// "garbage"), whatever it is asked: the Windows form of the tests' shell-script importers.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "core/interchange/child_process.h"

int main(int, char** argv) {
  // Without it a crash under Wine starts its debugger, which may outlast the time limit.
  cme::EndAtOnceOnCrash();
  const std::string ending = std::filesystem::path(argv[0]).stem().string();
  if (ending == "crash") {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
  } else if (ending == "hang") {
    std::this_thread::sleep_for(std::chrono::seconds(30));
  } else if (ending == "exit3") {
    return 3;
  } else if (ending == "garbage") {
    std::fputs("CMEIMP01 garbage\n", stdout);
    return 0;
  }
  return 1;
}
