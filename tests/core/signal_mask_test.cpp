/*
 * Checks that a scoped mask blocks signals in the calling thread and puts back the mask it found
 * when the scope ends, by its closing brace or by an exception. With signals listed it blocks
 * those; with none listed it also blocks others, such as SIGINT and SIGUSR1. Threads started
 * inside the scope inherit the mask.
 */
#include "core/signal_mask.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <thread>

namespace duv {
namespace {

bool Held(int signal) {
  sigset_t now;
  // With no new set given, the call changes nothing and only reports the calling thread's mask.
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  return sigismember(&now, signal) == 1;
}

TEST(ScopedSignalMask, HoldsItsSignalsForTheScopeAndGivesTheMaskBackHoweverTheScopeEnds) {
  ASSERT_FALSE(Held(SIGTERM));
  ASSERT_FALSE(Held(SIGUSR1));
  {
    const ScopedSignalMask held{SIGTERM, SIGHUP};
    EXPECT_TRUE(Held(SIGTERM));
    EXPECT_TRUE(Held(SIGHUP));
    EXPECT_FALSE(Held(SIGUSR1));
    {
      // A mask within a mask adds to it and gives back the outer one, not an empty one.
      const ScopedSignalMask all;
      EXPECT_TRUE(Held(SIGUSR1));
      EXPECT_TRUE(Held(SIGINT));
    }
    EXPECT_TRUE(Held(SIGTERM));
    EXPECT_FALSE(Held(SIGUSR1));
  }
  EXPECT_FALSE(Held(SIGTERM));
  EXPECT_FALSE(Held(SIGHUP));

  EXPECT_THROW(
      {
        const ScopedSignalMask all;
        throw std::runtime_error("the thread could not be started");
      },
      std::runtime_error);
  EXPECT_FALSE(Held(SIGTERM));
  EXPECT_FALSE(Held(SIGUSR1));
}

TEST(ScopedSignalMask, AThreadStartedWithinBeginsWithTheHeldMask) {
  bool worker_holds = false;
  {
    const ScopedSignalMask all;
    // Joining before the scope ends also makes the worker's write to the flag visible to the check
    // below.
    std::thread([&] { worker_holds = Held(SIGTERM) && Held(SIGINT); }).join();
  }
  EXPECT_TRUE(worker_holds);
  EXPECT_FALSE(Held(SIGTERM));
}

}  // namespace
}  // namespace duv
