#include "check/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores only, as GoogleTest demands.
struct CheckCase {
  std::string name;
  // A hex escape swallows every hex digit behind it, so a mark-up byte followed by such a digit
  // needs a split literal: "\xAF" "C 14 1" is the byte AF and then a C, while the joined form
  // would read as the escape \xAFC.
  std::string script;    // lines separated by "\n", code page 437
  // Lines and columns count from 1: in "/GOTO DONE" the missing label's word starts at 1:7. A
  // label that is only implied has no word of its own, so the finding sits on the command: "/IF (1
  // EQ 2)" without ":ENDIF" gives 1:1.
  std::string expected;  // "LINE:COLUMN code" findings, separated by blanks
};

std::vector<platform::Text> Lines(const std::string& script) {
  std::vector<platform::Text> out;
  std::size_t start = 0;
  // The "<=" lets an empty script yield one empty line and a trailing "\n" yield an empty last
  // line. For "a\nb" (size 3) start goes 0, 2, 4: the lines are "a" and "b", and 4 ends the loop.
  while (start <= script.size()) {
    std::size_t end = script.find('\n', start);
    // The last line has no "\n" behind it and runs to the end of the script; start then becomes
    // size + 1, which is what stops the loop.
    if (end == std::string::npos) end = script.size();
    out.emplace_back(std::string_view(script).substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Leaves out severity and message, so a change to a message's wording does not disturb the table's
// cases.
std::string Findings(const std::string& script) {
  // Stands in for the lookup of other scripts. Because MENU exists, "/MENU a b" passes as a call,
  // while "/SETX A 1" is reported as unknown-command; a case that calls another script by any
  // other name has to expect that finding.
  auto exists = [](std::string_view name) { return name == "MENU"; };
  std::string out;
  for (const check::Finding& f : check::CheckScript(Lines(script), "TEST", exists)) {
    // The blank goes between findings only, so a script without findings gives "", equal to an
    // empty expected text.
    if (!out.empty()) out += ' ';
    out += std::to_string(f.line) + ":" + std::to_string(f.column) + " " + std::string(f.code);
  }
  return out;
}

// A missing label that only a failing command jumps to is a warning; the
// end of a file, which every read loop reaches, and a plain jump stay errors.
TEST(ScriptChecks, FailureLabelsWarn) {
  auto none = [](std::string_view) { return false; };
  std::string got;
  for (const check::Finding& f :
       check::CheckScript(Lines("/CD X\n:CDOK\n/OPEN 1 A.TXT R\n/READ 1\n:READERROR\n/GOTO NONE"), "T", none))
    got += std::to_string(f.line) + (f.severity == check::Severity::Error ? "E " : "W ");
  EXPECT_EQ(got, "1W 3W 4E 6E ");
}

// A called script found nowhere is an error, unless a "/CD" may have made
// another directory the current one, where the run looks first.
TEST(ScriptChecks, MissingCallsAfterACdWarn) {
  auto none = [](std::string_view) { return false; };
  std::string got;
  for (const char* script : {"/HELPER", "/HELPER\n/(1 EQ 1) /CD SUB"})
    for (const check::Finding& f : check::CheckScript(Lines(script), "T", none))
      if (f.code == "unknown-command")
        got += std::to_string(f.line) + (f.severity == check::Severity::Error ? "E " : "W ");
  EXPECT_EQ(got, "1E 1W ");
}

class ScriptChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ScriptChecks, ReportWhatTheRunWouldTrip) {
  const CheckCase& c = GetParam();
  // Comparing the whole string makes an extra finding, or a different order, fail just as a
  // missing one does. It also fixes how often something is reported: "Hello %NAME and %NAME" must
  // give the single finding 1:7.
  EXPECT_EQ(Findings(c.script), c.expected) << c.script;
}

// Each check: a script that shows the mistake and one that must stay quiet.
INSTANTIATE_TEST_SUITE_P(
    Checker, ScriptChecks,
    ::testing::Values(
        // Jumps to labels that do not exist; computed names are skipped.
        CheckCase{"goto_missing", "/GOTO DONE\n:DNE", "1:7 unknown-label"},
        CheckCase{"goto_found", "/GOTO done\n:Done\n/SET W B\n/GOTO %W\n:A\n/GOTO A B\n:B", ""},
        CheckCase{"goto_asis", "/GOTO done \"\" ASIS\n:DONE", "1:7 unknown-label"},
        CheckCase{"gosub_missing", "/GOSUB SUB\n/HALT", "1:8 unknown-label"},
        CheckCase{"if_default_endif", "/IF (1 EQ 2)\nshown", "1:1 unknown-label"},
        CheckCase{"if_blocks", "/IF (1 EQ 2)\nshown\n:ENDIF\n/IF (1 EQ 1) OTHER\n:OTHER", ""},
        CheckCase{"stop_missing", "/STOP QUIT\nend", "1:7 unknown-label"},
        CheckCase{"gotoc_keys", "/GOTOC \"Choice:\" 12\n:1\n:3", "1:18 unknown-label"},
        CheckCase{"gotoc_keys_lower", "/GOTOC \"Choice:\" yn\n:Y\n:N", ""},
        CheckCase{"ask_fallback", "/SET OTHER green\n/ASK COLOUR OTHER \"Colour?\" 10\n:RED",
                  "2:13 unknown-label"},
        CheckCase{"ask_fallback_found", "/SET OTHER red\n/ASK C OTHER \"?\" 9\n:RED\n/SET O2 %C\n/ASK C O2",
                  ""},
        CheckCase{"outcome_labels", "/CD DIR\n:CDOK", "1:1 unknown-label"},
        CheckCase{"outcome_switched_off", "/CD DIR N\n/MD X n\n/RENAME A B N", ""},
        CheckCase{"open_label_word", "/OPEN 1 A.TXT R \"\" FAIL\n:FAIL\n/READ 1\n:EOF\n:READERROR", ""},
        CheckCase{"free_needs_a_need", "/FREE\n/FREE C: 1000\n:NOSPACE", ""},
        CheckCase{"inline_condition_jump", "/SET X 1\n/(%X EQ 1) /GOTO DONE\nmore", "2:18 unknown-label"},
        // Command words: unknown ones call a script, quiet when it exists.
        CheckCase{"unknown_command", "/SETX A 1\n/MENU a b\n/SET NEXT MENU\n/%NEXT\n/",
                  "1:1 unknown-command 5:1 unknown-command"},
        CheckCase{"known_commands", "/set A 1\n/Disp YE\n/INFO X\n/(%A EQ 1) shown", ""},
        // Loops and subroutines.
        CheckCase{"repeat_without_until", "/REPEAT\n/INC N", "1:1 repeat-without-until"},
        CheckCase{"until_without_repeat", "/INC N\n/UNTIL (%N EQ 3)", "2:1 until-without-repeat"},
        CheckCase{"nested_loops", "/REPEAT\n/REPEAT\n/INC N\n/UNTIL (%N GT 2)\n|/UNTIL (1 EQ 1)", ""},
        CheckCase{"return_fallen_into", "/GOSUB SUB\n:SUB\n/RETURN\nshown twice", "3:1 return-without-gosub"},
        CheckCase{"return_behind_halt", "/GOSUB SUB\n/HALT\n:SUB\n/RETURN", ""},
        // Too few words for a command, by the command table.
        CheckCase{"too_few_words", "/MATH X\n/BOX 1 2 3\n/(1 EQ 1) /SUBST A B C",
                  "1:1 too-few-words 2:1 too-few-words 3:11 too-few-words"},
        CheckCase{"enough_words", "/MATH X 1+2\n/BOX 1 2 3 4\n/SUBST A B C D\n/SET X", ""},
        // Words the run needs as whole numbers, a number stored into a text,
        // a path that begins a line: each aborts.
        CheckCase{"not_a_number", "/BOX 1 2 x 4\n/BOX 1 y 3 4\n.GO a 3\nHi \xafGO 5 b\xae",
                  "1:10 not-a-number 2:8 not-a-number 3:5 not-a-number 4:10 not-a-number"},
        CheckCase{"numbers_or_computed", "/SET X 3\n/BOX %X 2 @MATH(%X+1) 4\n.GO %X 3\nHi \xafGO 5 9\xae", ""},
        CheckCase{"math_of_text", "/SET A 1\n/MATH A 2", "2:7 math-of-text"},
        CheckCase{"math_before_set_or_cleared", "/MATH A 2\n/SET A 1\n/SET B 1\n/CLEAR B\n/MATH B 2", ""},
        CheckCase{"path_begins_a_line", "/opt/widget is the place.", "1:1 unknown-command"},
        // Words, quotes, parentheses, functions, mark-up, display codes.
        CheckCase{"unclosed_quote", "/SET MSG it's", "1:12 unclosed-quote"},
        CheckCase{"unclosed_paren", "/IF (A EQ 1 DONE\n:DONE", "1:1 too-few-words 1:5 unclosed-paren"},
        CheckCase{"quotes_closed", "/SET MSG \"it's\"\n/SET B 'a b'\nIt's shown as it is (even this", ""},
        CheckCase{"unknown_function", "Length @LNE(abc) and @LEN(abc)\nmail me@host", "1:8 unknown-function"},
        CheckCase{"call_never_closed", "Part @CPY(abc,1,2", "1:6 unclosed-paren"},
        CheckCase{"unclosed_markup",
                  "shown \xAF"
                  "YE yellow",
                  "1:7 unclosed-markup"},
        CheckCase{"markup_closed",
                  "\xAF"
                  "YE\xAEyellow \xAF\xAF \xAF"
                  "C 14 1\xAE"
                  "both\xAF#\xAE",
                  ""},
        CheckCase{"markup_codes",
                  "\xAF"
                  "YE\xAEyellow\xAF\xAF \xAF+RE\xAEred\xAFNO\xAE",
                  ""},
        CheckCase{"shown_rest_of_condition",
                  "/SET A 1\n/(%A EQ 1) \xAF"
                  "YE yellow\n/(%A EQ 1) /(%A EQ 1) .GO 1 1 YELLO",
                  "2:12 unclosed-markup 3:31 unknown-code"},
        CheckCase{"unknown_code",
                  ".GO 1 1 YELLO\n\xAF"
                  "BLU\xAEx\xAFNO\xAE\n/SET C YE\n.%C",
                  "1:9 unknown-code 2:2 unknown-code 4:2 unknown-code"},
        // Near misses: a colour written out resets the line counter or is ignored.
        CheckCase{"spelled_colours", "\xafRED\xaered \xafRESET\xae\n.REDX GREEN\n/DISP RE RESET",
                  "1:2 near-miss 2:2 near-miss 2:7 unknown-code"},
        // Input commands that abort or start from a value nobody set.
        CheckCase{"getn_low_without_high",
                  "/GETN X \"n?\" 1\n/GETN X \"n?\"\n/GETN X \"n?\" 1 9\n/GETNUMBER X n 0",
                  "1:14 getn-range 4:16 getn-range"},
        CheckCase{"gets_default_never_set",
                  "/GETS NAME DEF \"Name?\"\n/GETS N2 N2\n/SET D x\n/GETS N3 D\n/GETS N4 %D\n/GETS N5",
                  "1:12 unset-default"},
        // A quotient written with two slashes reads as a date.
        CheckCase{"math_date", "/MATH X 10/4/2\n/MATH Y 10/(4*2)\n/MATH Z 10/4\n/SET A 4\n/MATH W 10/%A/2",
                  "1:9 math-date"},
        CheckCase{"codes_with_arguments", ".WI 1 1 80 20 C 14 1 SP 5 PAUSE 1 GO 1 1\n.WI FULL CLR\n/DISP YE RE",
                  ""},
        // Variables.
        CheckCase{"inc_of_text", "/SET N 0\n/INC N", "2:6 inc-of-text"},
        CheckCase{"inc_of_number", "/MATH N 0\n/SET T x\n/INC N\n/INC COUNT\n/SET C 1\n/CLEAR C\n/INC C", ""},
        CheckCase{"unset_variable", "Hello %NAME and %NAME", "1:7 unset-variable"},
        CheckCase{"set_variables",
                  "/SET NAME x\n/GETC \"\" \"\" K\n/GOSUB S a\n/HALT\n:S\n"
                  "%NAME %K %CHAR %FILENAME %S01 %SCNT %TEST01 %TESTCNT 100%% ~65\n/RETURN",
                  ""},
        // Variables in the order a run reaches them: read where no path from
        // the start set them, a text on every path into "/MATH" or "/INC".
        CheckCase{"read_before_set", "Hello %NAME\n/SET NAME x\n%NAME", "1:7 read-before-set"},
        CheckCase{"read_where_the_line_stores_it", "/(%X EQ \"\") /SET X none\n/SET L %L,a\n%X %L", ""},
        CheckCase{"set_on_every_path_later_in_the_file",
                  "/GOTO INIT\n:MAIN\nHello %NAME\n/HALT\n:INIT\n/SET NAME x\n/GOTO MAIN", ""},
        CheckCase{"set_on_some_path", "/SET A 1\n/IF (%A EQ 1) L\n/SET X 1\n:L\n%X", ""},
        CheckCase{"set_in_a_subroutine", "/GOSUB INIT\n%X\n/HALT\n:INIT\n/SET X 1\n/RETURN", ""},
        CheckCase{"set_in_a_loop_before", "/REPEAT\n/(%I EQ 2) Y=%Y\n/SET Y x\n/INC I\n/UNTIL (%I EQ 3)", ""},
        CheckCase{"set_by_a_called_script_or_a_computed_name",
                  "/MENU\n%X\n/SET X 1\n/SET N Y\n/SET %N 1\n%Y\n/SET Y 2", ""},
        CheckCase{"set_behind_a_computed_jump", "/SET T L\n/GOTO %T\n:M\n%X\n/HALT\n:L\n/SET X 1\n/GOTO M", ""},
        CheckCase{"math_of_text_later_in_the_file", "/GOTO L\n:B\n/MATH A 2\n/HALT\n:L\n/SET A 1\n/GOTO B",
                  "3:7 math-of-text"},
        // A loop brings a number back to the top, but its first pass comes
        // with the text: that pass aborts.
        CheckCase{"math_of_text_in_a_loop", "/SET I 0\n/REPEAT\n/MATH I %I+1\n/UNTIL (%I EQ 3)",
                  "3:7 math-of-text"},
        CheckCase{"inc_of_text_in_a_loop", "/SET N 0\n:TOP\n/INC N\n/(%N LT 3) /GOTO TOP", "3:6 inc-of-text"},
        CheckCase{"text_only_on_a_later_pass", "/MATH I 0\n/REPEAT\n/MATH I %I+1\n/SET I x\n/UNTIL (%I EQ x)",
                  ""},
        CheckCase{"math_where_no_path_set_a_text", "/GOTO L2\n:L1\n/SET A 1\n/HALT\n:L2\n/MATH A 2\n/GOTO L1",
                  ""},
        CheckCase{"math_where_one_path_set_a_text", "/SET A 1\n/IF (%A EQ 1) L\n/SET N x\n:L\n/MATH N 2", ""},
        CheckCase{"inc_after_a_call_or_a_conditional_set",
                  "/SET N 0\n/MENU\n/INC N\n/MATH M 1\n/(1 EQ 1) /SET M x\n/INC M", ""},
        // Arguments of a subroutine that no "/GOSUB" of it passes.
        CheckCase{"gosub_arguments_never_passed",
                  "/GOSUB S a\n/GOSUB S\n/GOSUB T\n/HALT\n:S\n%S01 %S02 %SCNT\n/RETURN\n:T\n%TCNT\n/RETURN",
                  "6:6 unpassed-argument 9:1 unpassed-argument"},
        CheckCase{"gosub_argument_00_is_none", "/GOSUB S\n/HALT\n:S\n%S00\n/RETURN", ""},
        CheckCase{"gosub_arguments_computed_call",
                  "/SET W S\n/GOSUB S\n/GOSUB %W a b\n/HALT\n:S\n%S02\n/RETURN", ""},
        // Labels twice, lines never reached.
        CheckCase{"duplicate_label", ":START\n/GOTO START\n:START", "3:1 duplicate-label"},
        CheckCase{"labels_meant_to_repeat",
                  "/IF (1 EQ 1)\n:ENDIF\n/IF (1 EQ 1)\n:ENDIF\n/CD A\n:CDOK\n:CDERROR\n"
                  "/CD B\n:CDOK\n:CDERROR",
                  ""},
        CheckCase{"unreachable", "/GOTO END\n* a comment\n\nnever shown\n:END", "4:1 unreachable"},
        CheckCase{"reachable_after_conditional",
                  "/SET A 1\n/(%A EQ 1) /GOTO END\nshown\n/IF (%A EQ 1) END\nshown\n:END", ""},
        // "{date}" straight into a date function is a day of the 1900s; its
        // four-digit form, or a written date, is not.
        CheckCase{"date_two_digit_year", "Today is @DAY({date}), day @date({date})\n/SET D @DATE({date})+7",
                  "1:10 two-digit-year 1:28 two-digit-year 2:8 two-digit-year"},
        CheckCase{"date_four_digits",
                  "/SET TODAY @CPY({date},1,6)20@CPY({date},7,2)\n@DAY(%TODAY) @DAY(12/25/94) {date}", ""},
        // The delimiter set by "/PARSE" splits the lines below it.
        CheckCase{"parse_delimiter", "/PARSE ,\n/GOTO,DONE\n:DONE\n/PARSE\n/GOTO NEXT\n:NEXT", ""},
        // A delimiter "/" leaves a command line without a word 1.
        CheckCase{"parse_slash", "/PARSE /\n/BOX 1 2 3 4", ""},
        // A scrambled script's marker line reads as a comment; an empty script is clean.
        CheckCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<CheckCase>& row) { return row.param.name; });

TEST(ScriptChecks, EveryFindingHasItsPlaceSeverityAndMessage) {
  auto exists = [](std::string_view) { return false; };
  auto f = check::CheckScript(Lines("/GOTO NOWHERE\n:BACK\n/SET N x\n/INC N"), "TEST", exists);
  // An assertion rather than an expectation: with fewer than two findings the test must stop here,
  // before f[0] and f[1] are read.
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].severity, check::Severity::Error);
  EXPECT_NE(f[0].message.find(":NOWHERE"), std::string::npos) << f[0].message;
  EXPECT_EQ(f[1].code, "inc-of-text");
  EXPECT_NE(f[1].message.find("line 3"), std::string::npos) << f[1].message;
}

}  // namespace

// Under a name that no variable name can spell, the script's reads of its
// argument variables stop at the first such character.
TEST(ScriptChecks, ArgumentsUnderANameNoVariableCanSpell) {
  auto none = [](std::string_view) { return false; };
  auto codes = [&](std::string_view base, const std::string& script) {
    std::string out;
    for (const check::Finding& f : check::CheckScript(Lines(script), base, none)) {
      if (!out.empty()) out += ' ';
      out += std::to_string(f.line) + ":" + std::to_string(f.column) + " " + std::string(f.code);
    }
    return out;
  };
  EXPECT_EQ(codes("MY-MENU", "Hi\n/SET N %my-menucnt"), "2:8 unreachable-argument");
  EXPECT_EQ(codes("MY-MENU", "%MY-MENUX"), "1:1 unset-variable");  // no argument's name
  EXPECT_EQ(codes("MY_MENU", "Hi %MY_MENU02"), "1:4 unreachable-argument");
  EXPECT_EQ(codes("M\x81NU", "Hi %M\x81NU01"), "1:4 unreachable-argument");  // a lower-case u-umlaut
  EXPECT_EQ(codes("MYMENU", "Hi %MYMENU01 %MYMENUCNT"), "");
  auto f = check::CheckScript(Lines("%MY-MENU01"), "MY-MENU", none);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].severity, check::Severity::Warning);
  EXPECT_NE(f[0].message.find("MY-MENU"), std::string::npos) << f[0].message;
}

// The extension words for installers are known, with their outcome labels;
// where a script of such a word's name lies beside, the word calls it, and
// the checker says so.
TEST(ScriptChecks, ExtensionWords) {
  auto codes = [](const std::string& script, bool beside) {
    auto exists = [beside](std::string_view name) { return beside && name == "COPY"; };
    std::string out;
    for (const check::Finding& f : check::CheckScript(Lines(script), "TEST", exists)) {
      if (!out.empty()) out += ' ';
      out += std::to_string(f.line) + ":" + std::to_string(f.column) + " " + std::string(f.code);
    }
    return out;
  };
  EXPECT_EQ(codes("/COPY A B\n:COPYOK\n:COPYERROR\n/MDPATH X N\n[@HOST(X)]", false), "");
  EXPECT_EQ(codes("/COPY A B\n/MDPATH X\n/COPY A", false),
            "1:1 unknown-label 1:1 unknown-label 2:1 unknown-label 2:1 unknown-label 3:1 too-few-words "
            "3:1 unknown-label 3:1 unknown-label");
  EXPECT_EQ(codes("/COPY A B\n/COPY", true), "1:1 extension-shadowed 2:1 extension-shadowed");
}
