#include "listing/instruction_forms.h"

#include "listing/mnemonics.h"

#include <gtest/gtest.h>

#include <set>

namespace morvane {
namespace {

TEST(InstructionFormsTest, EveryWordOfTheMnemonicTableHasAForm) {
  load_mnemonics();
  for (const std::string_view word : mnemonic_table.words)
    EXPECT_NE(find_instruction_form(word), nullptr) << word;
}

TEST(InstructionFormsTest, AllButTheDirectivesAreCodeAndJumpsAndReturnsEndTheFlow) {
  load_mnemonics();
  const std::set<std::string_view> directives = {"DB", "DW", "ENDP", "EQU", "INCLUDE"};
  const std::set<std::string_view> flow_ends = {"JMP", "JMPS", "JMPN", "JMPF",
                                                "RET", "RETN", "RETF", "IRET"};
  for (const std::string_view word : mnemonic_table.words) {
    const InstructionForm *form = find_instruction_form(word);
    ASSERT_NE(form, nullptr) << word;
    EXPECT_EQ(form->is_code, !directives.contains(word)) << word;
    EXPECT_EQ(form->ends_flow, flow_ends.contains(word)) << word;
  }
}

TEST(InstructionFormsTest, NoOtherWordHasOne) {
  for (const std::string_view word : {"mov", "Mov", "PROC", "DD", "END", "=", "", "MOVX", "MO"})
    EXPECT_EQ(find_instruction_form(word), nullptr) << word;
}

TEST(InstructionFormsTest, KindsHaveTheirNames) {
  EXPECT_EQ(use_kind_name(UseKind::call), "call");
  EXPECT_EQ(use_kind_name(UseKind::conditional), "conditional");
  EXPECT_EQ(use_kind_name(UseKind::expression), "expression");
  EXPECT_EQ(use_kind_name(UseKind::other), "other");
}

} // namespace
} // namespace morvane
