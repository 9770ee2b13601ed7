// The stand-in registry's core: key paths, SetValue, and the registry file's
// text read and written back without losing a byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry.h"
#include "registry_text.h"

namespace {

// Tests build small registries in memory through SetValue, turn them into text with
// FormatRegistryText and read them back with ParseRegistryText, comparing fields and text. Two
// tables hand the parser text directly: one lists what it accepts and the form that text is
// rewritten in, the other what it refuses and at which line. The last tests cover key paths, the
// merging of keys and values spelled in different case, and the name comparison underneath. Each
// test has its own Registry, so order between tests doesn't matter.
RegistryValue StringValue(const std::string& name, const std::string& text) {
  RegistryValue value;
  value.name = name;
  value.text = text;
  return value;
}

// Sets the type explicitly, where StringValue relies on the default type. The text stays as
// constructed, which matters because ExpectRoundTrip compares text and number for both types.
RegistryValue DwordValue(const std::string& name, std::uint32_t number) {
  RegistryValue value;
  value.name = name;
  value.type = ValueType::Dword;
  value.number = number;
  return value;
}

// Formats `registry`, reads it back and checks both ways agree value by value.
void ExpectRoundTrip(const Registry& registry) {
  std::string text = FormatRegistryText(registry);
  RegistryParse back = ParseRegistryText(text);
  // ASSERT leaves this helper at once, so a failed parse is never indexed below. It doesn't end
  // the calling test, and it works here only because the helper returns void.
  ASSERT_TRUE(back.ok) << "line " << back.line << ": " << back.problem << "\n" << text;
  ASSERT_EQ(back.registry.keys.size(), registry.keys.size()) << text;
  // Keys and values are paired by position, so a change of order fails as well as a loss.
  for (std::size_t k = 0; k < registry.keys.size(); ++k) {
    const RegistryKey& want = registry.keys[k];
    const RegistryKey& got = back.registry.keys[k];
    EXPECT_EQ(got.path, want.path);
    ASSERT_EQ(got.values.size(), want.values.size()) << text;
    for (std::size_t v = 0; v < want.values.size(); ++v) {
      EXPECT_EQ(got.values[v].name, want.values[v].name) << text;
      EXPECT_EQ(got.values[v].type, want.values[v].type) << text;
      EXPECT_EQ(got.values[v].text, want.values[v].text) << text;
      EXPECT_EQ(got.values[v].number, want.values[v].number) << text;
    }
  }
  // Formatting the parsed copy must give the identical text, so saving a registry that was only
  // read changes nothing in the file.
  EXPECT_EQ(FormatRegistryText(back.registry), text);
}

TEST(RegistryText, IsTheEditorExportFormat) {
  Registry registry;
  SetValue(registry, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor",
           StringValue("Folder", "C:\\Games \"x\"\\"));
  // A line end inside quotes would break the line-based format, so this value is written as bytes:
  // a, CR, LF, b gives 61,0d,0a,62 and then the closing 00.
  SetValue(registry, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", StringValue("Lines", "a\r\nb"));
  SetValue(registry, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", DwordValue("Count", 0x1a2b));
  EXPECT_EQ(FormatRegistryText(registry),
            "REGEDIT4\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n"
            "\"Folder\"=\"C:\\\\Games \\\"x\\\"\\\\\"\n"
            "\"Lines\"=hex(1):61,0d,0a,62,00\n"
            "\"Count\"=dword:00001a2b\n"
            "\n");
}

TEST(RegistryText, EveryByteOfStringDataComesBack) {
  Registry registry;
  // Starts at 1 because 00 ends a hex(1) string and is refused inside one. The counter is an int,
  // since an unsigned char could never reach 256 and the loop wouldn't end.
  for (int code = 1; code < 256; ++code) {
    std::string byte(1, static_cast<char>(code));
    // Puts the byte right after a backslash and again right after a quote, where an escaping
    // mistake would show. For the letter n the data is \n\\"n, which must come back as those
    // characters and not as a line end.
    std::string escapes = "\\" + byte;
    escapes += "\\\\\"" + byte;
    SetValue(registry, "HKEY_LOCAL_MACHINE\\K", StringValue("v" + std::to_string(code), byte));
    SetValue(registry, "HKEY_LOCAL_MACHINE\\K", StringValue("w" + std::to_string(code), escapes));
  }
  ExpectRoundTrip(registry);
}

TEST(RegistryText, EveryNameByteAValueNameMayHoldComesBack) {
  Registry registry;
  for (int code = 1; code < 256; ++code) {
    char byte = static_cast<char>(code);
    // Data that quotes can't carry is written as hex(1), but a name is written only in quotes, so
    // such bytes are left out here.
    if (!QuotedFormCarries(byte)) continue;
    std::string name = std::string("n") + byte + "\\\"" + byte;
    ASSERT_TRUE(ValidValueName(name));
    // SetValue ignores ASCII case, so the name made with "a" lands on the value already made with
    // "A" and keeps that spelling; the same goes for the keys below.
    SetValue(registry, "HKEY_LOCAL_MACHINE\\K", StringValue(name, ""));
    std::string key = "HKEY_LOCAL_MACHINE\\K";
    key += byte;
    // With a backslash the path would end in an empty key name, which key paths don't allow.
    if (byte != '\\') SetValue(registry, key, DwordValue(name, 7));
  }
  ExpectRoundTrip(registry);
}

TEST(RegistryText, DwordsKeepAllTheirBits) {
  Registry registry;
  // The two numbers with the top bit set would suffer from signed parsing, the small ones need
  // zero padding to eight digits, and 0x0a0b0c0d has four different bytes, so a swapped order
  // would show.
  for (std::uint32_t number : {0u, 1u, 0x7fffffffu, 0x80000000u, 0xffffffffu, 0x0a0b0c0du}) {
    SetValue(registry, "HKEY_LOCAL_MACHINE\\K", DwordValue(std::to_string(number), number));
  }
  ExpectRoundTrip(registry);
}

struct GoodText {
  const char* what;
  std::string text;
  std::string formatted;  // FormatRegistryText of what was read
};

TEST(RegistryText, ReadsWhatTheFormatAllows) {
  // The one form that several inputs below must all be rewritten to, whatever their line ends,
  // root spelling or value notation. For instance hex(1):78,00 is just "x", so it comes back in
  // quotes.
  const std::string sections = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"x\"\n\n";
  const std::vector<GoodText> cases = {
      {"an empty text is an empty registry", "", "REGEDIT4\n\n"},
      {"the header alone", "REGEDIT4", "REGEDIT4\n\n"},
      {"CR LF line ends", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=\"x\"\r\n", sections},
      {"no line end after the last line", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"x\"",
       sections},
      {"the root spelled short or in another case", "REGEDIT4\n[hklm\\A]\n\"v\"=\"x\"\n",
       sections},
      {"hex(1) going on over lines",
       "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"v\"=hex(1):0D,\\\n  0A,\\\n00\n",
       "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"v\"=hex(1):0d,0a,00\n\n"},
      {"hex(1) of text the quotes can carry", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"v\"=hex(1):78,00\n",
       sections},
      {"upper-case dword digits", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"v\"=dword:0000ABCD\n",
       "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"v\"=dword:0000abcd\n\n"},
      {"a value named by the empty text", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"\"=\"\"\n",
       "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"\"=\"\"\n\n"},
      {"a key name with brackets", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\[a]]]\n",
       "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\[a]]]\n\n"},
  };
  for (const GoodText& c : cases) {
    RegistryParse parse = ParseRegistryText(c.text);
    ASSERT_TRUE(parse.ok) << c.what << ": line " << parse.line << ": " << parse.problem;
    EXPECT_EQ(FormatRegistryText(parse.registry), c.formatted) << c.what;
  }
}

struct BadText {
  const char* what;
  std::string text;
  // Counted from 1, blank lines included.
  std::size_t line;
};

TEST(RegistryText, RefusesATextItCannotReadNamingTheLine) {
  const std::string head = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n";
  const std::vector<BadText> cases = {
      {"no header", "[HKEY_LOCAL_MACHINE\\A]\n", 1},
      {"another header", "Windows Registry Editor Version 5.00\n", 1},
      {"a value before any key", "REGEDIT4\n\n\"v\"=\"x\"\n", 3},
      {"another root", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n", 3},
      {"an empty key name", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A\\\\B]\n", 3},
      {"a key name ending in a backslash", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A\\]\n", 3},
      {"a key line without ]", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A\n", 3},
      {"a key listed twice", head + "[hkey_local_machine\\a]\n", 4},
      {"a value listed twice", head + "\"v\"=\"x\"\n\"V\"=dword:00000001\n", 5},
      {"an unclosed name", head + "\"v=\"x\"\n", 4},
      {"an unclosed string", head + "\"v\"=\"x\n", 4},
      {"an unknown escape", head + "\"v\"=\"a\\nb\"\n", 4},
      {"a lone backslash at the end", head + "\"v\"=\"a\\\"\n", 4},
      {"a control byte in quotes", head + "\"v\"=\"a\x01z\"\n", 4},
      {"a lone CR in quotes", head + "\"v\"=\"a\rb\"\n", 4},
      {"text after the closing quote", head + "\"v\"=\"x\" \n", 4},
      {"no = after the name", head + "\"v\" \"x\"\n", 4},
      {"blanks around =", head + "\"v\" = \"x\"\n", 4},
      {"a short dword", head + "\"v\"=dword:0000001\n", 4},
      {"a long dword", head + "\"v\"=dword:000000001\n", 4},
      {"a dword with a sign", head + "\"v\"=dword:-0000001\n", 4},
      {"an unknown type", head + "\"v\"=hex(2):41,00\n", 4},
      {"the default value", head + "@=\"x\"\n", 4},
      {"hex(1) without its closing 00", head + "\"v\"=hex(1):41\n", 4},
      {"hex(1) with a 00 inside", head + "\"v\"=hex(1):41,00,42,00\n", 4},
      {"hex(1) with no bytes", head + "\"v\"=hex(1):\n", 4},
      {"hex(1) with a trailing comma", head + "\"v\"=hex(1):41,00,\n", 4},
      {"hex(1) with one digit", head + "\"v\"=hex(1):4,00\n", 4},
      {"hex(1) going on past the end", head + "\"v\"=hex(1):41,\\\n", 4},
      {"a bad byte on a continuation line", head + "\"v\"=hex(1):41,\\\n  zz,00\n", 5},
      {"a comment", head + "; note\n", 4},
      {"a blank before a key", "REGEDIT4\n [HKEY_LOCAL_MACHINE\\A]\n", 2},
  };
  for (const BadText& c : cases) {
    RegistryParse parse = ParseRegistryText(c.text);
    EXPECT_FALSE(parse.ok) << c.what;
    EXPECT_EQ(parse.line, c.line) << c.what;
    EXPECT_FALSE(parse.problem.empty()) << c.what;
  }
}

struct KeyPathCase {
  std::string given;
  // Empty can stand for refusal because an accepted path holds at least the root's name.
  std::string path;  // empty: refused
};

TEST(RegistryKeys, PathsTakeOnlyTheMachineRoot) {
  const std::vector<KeyPathCase> cases = {
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\A b", "HKEY_LOCAL_MACHINE\\SOFTWARE\\A b"},
      {"hkey_local_machine\\Software", "HKEY_LOCAL_MACHINE\\Software"},
      {"HKLM\\SOFTWARE", "HKEY_LOCAL_MACHINE\\SOFTWARE"},
      {"hklm", "HKEY_LOCAL_MACHINE"},
      {"HKEY_LOCAL_MACHINE\\a\tb\\%x%\\\xe9", "HKEY_LOCAL_MACHINE\\a\tb\\%x%\\\xe9"},
      {"HKEY_CURRENT_USER\\SOFTWARE", ""},
      {"HKLMX\\SOFTWARE", ""},
      {"", ""},
      {"\\SOFTWARE", ""},
      {"HKLM\\", ""},
      {"HKLM\\\\SOFTWARE", ""},
      {"HKLM\\SOFTWARE\\", ""},
      {"HKLM\\SOFT\nWARE", ""},
  };
  for (const KeyPathCase& c : cases) {
    std::string path;
    std::string problem;
    bool fine = CanonicalKeyPath(c.given, path, problem);
    EXPECT_EQ(fine, !c.path.empty()) << c.given;
    // An accepted path is compared as it is, with the root spelled out and the rest in its given
    // case. A refusal that names a problem yields "", matching the empty expectation; one without
    // a problem yields "no problem named" and fails.
    EXPECT_EQ(fine ? path : problem.empty() ? "no problem named" : "", c.path) << c.given;
  }
}

TEST(RegistryKeys, SetValueCreatesThePathAndKeepsFirstSpellings) {
  Registry registry;
  SetValue(registry, "HKEY_LOCAL_MACHINE\\Software\\Vendor", StringValue("Name", "one"));
  // Finds Software and Vendor despite the upper case and adds only Sub, under the spelling of the
  // first call.
  SetValue(registry, "HKEY_LOCAL_MACHINE\\SOFTWARE\\VENDOR\\Sub", StringValue("other", "x"));
  // Replaces the string stored as "Name" with a number, type included, while the name keeps its
  // first spelling.
  SetValue(registry, "HKEY_LOCAL_MACHINE\\software\\vendor", DwordValue("NAME", 2));
  // The root isn't counted as a key of its own. ASSERT guards the indexing that follows.
  ASSERT_EQ(registry.keys.size(), 3u);
  EXPECT_EQ(registry.keys[0].path, "HKEY_LOCAL_MACHINE\\Software");
  EXPECT_EQ(registry.keys[1].path, "HKEY_LOCAL_MACHINE\\Software\\Vendor");
  EXPECT_EQ(registry.keys[2].path, "HKEY_LOCAL_MACHINE\\Software\\Vendor\\Sub");
  ASSERT_EQ(registry.keys[1].values.size(), 1u);
  EXPECT_EQ(registry.keys[1].values[0].name, "Name");
  EXPECT_EQ(registry.keys[1].values[0].type, ValueType::Dword);
  EXPECT_EQ(registry.keys[1].values[0].number, 2u);
  EXPECT_TRUE(registry.keys[0].values.empty());
}

TEST(RegistryKeys, NamesCompareWithoutCaseOnlyForAsciiLetters) {
  EXPECT_TRUE(EqualsIgnoreCase("ef_Folder", "EF_FOLDER"));
  EXPECT_FALSE(EqualsIgnoreCase("ef_folder", "ef_folde"));
  // These two bytes differ by 32, just as "a" and "A" do, so folding by that bit alone would
  // wrongly match them.
  EXPECT_FALSE(EqualsIgnoreCase("\xe9", "\xc9"));  // only ASCII letters fold
  EXPECT_FALSE(EqualsIgnoreCase("[", "{"));        // '[' + 32 is '{', not a letter pair
  // The characters just before "A" and "a", also 32 apart: they catch a letter range that starts
  // one too early.
  EXPECT_FALSE(EqualsIgnoreCase("@", "`"));
}

}  // namespace
