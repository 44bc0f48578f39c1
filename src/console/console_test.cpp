#include "console/console.h"

#include "support/console_rows.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

namespace morvane {
namespace {

using testing::as_host_rows;

// A console sent to a string, handed back to std::cout when the test ends.
class ConsoleTest : public ::testing::Test {
protected:
  void SetUp() override { start_console(screen, false); }
  void TearDown() override { start_console(std::cout, false); }

  std::ostringstream screen;
};

TEST_F(ConsoleTest, EndLineAfterAFullRowGivesOneNewline) {
  console_write(std::string(80, 'x'));
  console_end_line();
  EXPECT_EQ(screen.str(), as_host_rows(std::string(80, 'x') + "\n"));
}

TEST_F(ConsoleTest, WrapsOnlyWhenTheNextCharacterComes) {
  console_write_direct(std::string(80, 'a'));
  EXPECT_EQ(screen.str(), as_host_rows(std::string(80, 'a')));
  console_write_direct("b");
  EXPECT_EQ(screen.str(), as_host_rows(std::string(80, 'a') + "\nb"));
}

TEST_F(ConsoleTest, ATextThatWouldPassTheEdgeStartsOnTheNextRow) {
  console_write(std::string(69, '.'));
  console_write(std::string(20, 'y'));
  EXPECT_EQ(screen.str(), as_host_rows(std::string(69, '.') + "\n" + std::string(20, 'y')));
}

TEST_F(ConsoleTest, ATextThatJustFitsStaysOnItsRow) {
  console_write(std::string(60, '.'));
  console_write(std::string(20, 'y'));
  console_write("z");
  EXPECT_EQ(screen.str(), as_host_rows(std::string(60, '.') + std::string(20, 'y') + "\nz"));
}

TEST_F(ConsoleTest, AWholeRowAtColumnOneStays) {
  console_write(std::string(80, 'r'));
  EXPECT_EQ(screen.str(), as_host_rows(std::string(80, 'r')));
}

TEST_F(ConsoleTest, ATextLongerThanARowIsWrittenFromTheCursorAndWraps) {
  console_write("ab");
  console_write(std::string(81, 'l'));
  EXPECT_EQ(screen.str(), as_host_rows("ab" + std::string(78, 'l') + "\n" + std::string(3, 'l')));
}

TEST_F(ConsoleTest, DirectWritingIgnoresTheFitRule) {
  console_write(std::string(70, '.'));
  console_write_direct(std::string(20, 'd'));
  EXPECT_EQ(screen.str(), as_host_rows(std::string(70, '.') + std::string(10, 'd') + "\n" +
                                       std::string(10, 'd')));
}

TEST_F(ConsoleTest, NumbersUseThePrintFormAndTheFitRule) {
  console_write_number(12);
  console_write_number(-5);
  EXPECT_EQ(screen.str(), as_host_rows(" 12 -5 "));
  console_end_line();
  console_write(std::string(75, '.'));
  console_write_number(32767);
  EXPECT_EQ(screen.str(), as_host_rows(" 12 -5 \n" + std::string(75, '.') + "\n 32767 "));
}

TEST_F(ConsoleTest, EveryByteIsOneCell) {
  console_write(std::string(78, '.'));
  console_write("\t\x84");
  console_write("x");
  EXPECT_EQ(screen.str(), as_host_rows(std::string(78, '.') + "\t\x84\nx"));
}

TEST_F(ConsoleTest, EndLineStartsARowAfterAnyText) {
  console_end_line();
  console_write("Counting labels");
  console_end_line();
  console_end_line();
  EXPECT_EQ(screen.str(), as_host_rows("\nCounting labels\n\n"));
}

TEST_F(ConsoleTest, ClearScreenWritesNothingWhenNotATerminal) {
  console_write("abc");
  clear_screen();
  EXPECT_EQ(screen.str(), as_host_rows("abc"));
}

TEST_F(ConsoleTest, ClearScreenHomesAndBlanksATerminal) {
  start_console(screen, true);
  console_write(std::string(50, '.'));
  clear_screen();
  console_write(std::string(80, 'c'));
  EXPECT_EQ(screen.str(),
            as_host_rows(std::string(50, '.') + "\x1b[H\x1b[2J" + std::string(80, 'c')));
}

TEST_F(ConsoleTest, StartingTheConsoleStartsARow) {
  console_write(std::string(70, '.'));
  std::ostringstream other;
  start_console(other, false);
  console_write(std::string(20, 'n'));
  EXPECT_EQ(other.str(), std::string(20, 'n'));
}

} // namespace
} // namespace morvane
