/*
 * Runs globals::guarded with bodies that throw or succeed, then reads the boxes and beeps that the
 * fakes recorded. A throw travels through Show_ErrorMessage to the box, while the result keeps its
 * last stored value. The recordings outlive a test, so the fixture resets them before each one.
 * The last test checks the range of ToInt16 instead.
 */
#include "report/report.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/box.h"
#include "support/fakes.h"

namespace {

class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(ErrorsTest, ReportShowsNumberAndDescriptionUnderTheReportName) {
  globals::guarded(L"FileExists", [] { throw globals::Failure(53, L"File not found"); });
  // Stops the test here if no box came, as the next line indexes the first one.
  ASSERT_EQ(fake::boxes().size(), 1u);
  const fake::Box& box = fake::boxes()[0];
  EXPECT_EQ(box.title, L"Fehler in FileExists");
  EXPECT_EQ(box.prompt, L"Fehler: 53\r\n\r\nFile not found");
  EXPECT_EQ(box.style, globals::kStyleError);
  EXPECT_TRUE(box.beeped);
}

TEST_F(ErrorsTest, NegativeNumbersAndSectionNamesAreShownAsSuch) {
  globals::guarded(L"Get_NextDate: Backup", [] { throw globals::Failure(-2147024894, L"x"); });
  ASSERT_EQ(fake::boxes().size(), 1u);
  EXPECT_EQ(fake::boxes()[0].title, L"Fehler in Get_NextDate: Backup");
  EXPECT_EQ(fake::boxes()[0].prompt, L"Fehler: -2147024894\r\n\r\nx");
}

TEST_F(ErrorsTest, ResultHoldsWhatTheBodyStoredBeforeTheFailure) {
  const bool shown = globals::guarded(L"ShowHelp", false, [](bool& r) {
    r = true;
    throw globals::Failure(5, L"late");
  });
  EXPECT_TRUE(shown);
  // An exception other than Failure is reported too: this one becomes number 5 with its what()
  // text. The body stores nothing, so the initial 0 comes back.
  const int untouched = globals::guarded(L"CountInStr", 0, [](int&) { throw std::runtime_error("boom"); });
  EXPECT_EQ(untouched, 0);
  ASSERT_EQ(fake::boxes().size(), 2u);
  EXPECT_EQ(fake::boxes()[1].prompt, L"Fehler: 5\r\n\r\nboom");
}

TEST_F(ErrorsTest, NoFailureMeansNoReport) {
  EXPECT_EQ(globals::guarded(L"X", 0, [](int& r) { r = 7; }), 7);
  EXPECT_TRUE(fake::boxes().empty());
  EXPECT_EQ(fake::beeps(), 0);
}

TEST_F(ErrorsTest, ToInt16FailsWithOverflowOutsideItsRange) {
  EXPECT_EQ(globals::ToInt16(-32768), -32768);
  EXPECT_EQ(globals::ToInt16(32767), 32767);
  // The first value past each end, then 2^40, whose low 16 bits are zero: plain truncation would
  // yield 0 unnoticed.
  for (long long v : {32768LL, -32769LL, 1LL << 40}) {
    try {
      globals::ToInt16(v);
      ADD_FAILURE() << v << " did not overflow";
    } catch (const globals::Failure& f) {
      EXPECT_EQ(f.number(), globals::kErrOverflow);
    }
  }
}

}  // namespace
