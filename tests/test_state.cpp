// Module symbol tables: every module exports its setup function under the
// host's name, and keeps no writable data beyond its class pointers (the few
// module-wide registries the library allows aside).
#include "orvex_host.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <stdio.h>

namespace {

// Gives back whatever the shell command prints to standard output. The exit status is dropped and
// a failed popen gives an empty string, so callers must judge by the text alone.
std::string run(const std::string &cmd)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string module_path(const std::string &name)
{
    return orvex_test::Host::module_path(name);
}

// Single quotes make the shell take spaces and dollar signs in the module directory literally, as
// part of one argument.
std::string quoted(const std::string &s)
{
    return "'" + s + "'";
}

// Data the toolchain's start-up files put in every shared object.
const std::set<std::string> kToolchain = {"completed.0", "__dso_handle", "__TMC_END__",
    "DW.ref.__gxx_personality_v0"};

// Modules allowed one module-wide registry (shared by every host instance).
const std::set<std::string> kRegistries = {"keycode", "click", "properties", "retrieve"};

} // namespace

class ModuleState : public ::testing::TestWithParam<orvex_test::ObjectInfo>
{
};

TEST_P(ModuleState, ExportsSetupFunction)
{
    const auto &o = GetParam();
    std::string syms = run("nm -D --defined-only " + quoted(module_path(o.name)));
    // nm marks a global function with T. The newline closes the match, so a longer symbol that
    // merely begins with the setup name does not count.
    EXPECT_NE(syms.find(" T " + o.setup + "\n"), std::string::npos)
        << o.name << " does not export " << o.setup;
}

TEST_P(ModuleState, NoWritableDataBeyondClassPointers)
{
    const auto &o = GetParam();
    if (kRegistries.count(o.name)) GTEST_SKIP() << "keeps a module-wide registry";
    std::string table = run("objdump -t -C " + quoted(module_path(o.name)));
    // An empty table would leave the loop below nothing to check, and the test would pass without
    // having looked at the module.
    ASSERT_FALSE(table.empty());
    // address, 7 flag columns, section, size, name
    std::regex line(R"(^[0-9a-f]+ (.{7}) (\S+)\s+[0-9a-f]+\s+(.+)$)");
    std::regex class_ptr(R"(^\w+_class$)");
    size_t start = 0;
    while (start < table.size())
    {
        size_t end = table.find('\n', start);
        // A last line without a newline runs to the end of the table; start then lands past the
        // size and the loop ends.
        if (end == std::string::npos) end = table.size();
        std::string l = table.substr(start, end - start);
        start = end + 1;
        std::smatch m;
        if (!std::regex_match(l, m, line)) continue;
        std::string flags = m[1], section = m[2], sym = m[3];
        // rfind with position 0 is a prefix test. The exclusion belongs to the .data. prefix
        // alone: .data.rel.local counts as writable, while .data.rel.ro.local does not, because
        // the loader makes it read-only after relocation.
        bool writable = section == ".data" || section == ".bss" || section == ".tbss" ||
            section == ".tdata" || section.rfind(".data.", 0) == 0 && section.rfind(".data.rel.ro", 0) != 0 ||
            section.rfind(".bss.", 0) == 0;
        // The O flag marks data objects, so section symbols and the like are passed over.
        if (!writable || flags.find('O') == std::string::npos) continue;
        if (kToolchain.count(sym) || std::regex_match(sym, class_ptr)) continue;
        ADD_FAILURE() << o.name << " keeps writable data: " << sym << " in " << section;
    }
}

static std::string param_name(const ::testing::TestParamInfo<orvex_test::ObjectInfo> &info)
{
    std::string n;
    // Test names may not contain punctuation such as a tilde: lop2~ becomes lop2T, and other such
    // characters become underscores.
    for (char c : info.param.name) n += isalnum((unsigned char)c) ? c : (c == '~' ? 'T' : '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(AllObjects, ModuleState, ::testing::ValuesIn(orvex_test::built_objects()),
    param_name);
// Without this, GoogleTest reports a failure when built_objects() gives an empty list.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ModuleState);
