// The manual page and the bash completion against the table the program
// runs from: an option added to a command and left out of either fails
// here, and so does a completed option the command no longer has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "cli/Commands.h"

namespace {

const std::string kSource = GRAFIVO_SOURCE_DIR;

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page's text with troff's "\-" read as the dash it prints.
std::string ManPage()
{
    std::string page = ReadWhole(kSource + "/docs/man/grafivo-cli.1");
    std::string plain;
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '-')
            ++i;
        plain += page[i];
    }
    return plain;
}

// From the line that starts with heading up to the next section or
// subsection heading.
std::string Section(const std::string& page, const std::string& heading)
{
    const std::size_t start = page.find("\n" + heading);
    if (start == std::string::npos)
        return "";
    std::size_t end = page.size();
    for (const char* next : {"\n.SS ", "\n.SH "})
        end = std::min(end, page.find(next, start + 1));
    return page.substr(start, end - start);
}

// Whether text names option as a word of its own.
bool Names(const std::string& text, const std::string& option)
{
    for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
        const char before = at == 0 ? ' ' : text[at - 1];
        const char after = at + option.size() < text.size() ? text[at + option.size()] : ' ';
        const auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
        if (!wordChar(before) && !wordChar(after))
            return true;
    }
    return false;
}

// The words of the completion's `variable="..."` assignment after marker.
std::set<std::string> CompletionWords(const std::string& script, const std::string& marker, const std::string& variable)
{
    std::set<std::string> words;
    const std::size_t at = script.find(marker);
    if (at == std::string::npos)
        return words;
    const std::size_t start = script.find(variable + "=\"", at);
    if (start == std::string::npos)
        return words;
    const std::size_t open = start + variable.size() + 2;
    std::istringstream list(script.substr(open, script.find('"', open) - open));
    for (std::string w; list >> w;)
        words.insert(w);
    return words;
}

TEST(CommandDocs, TheManualPageDescribesEveryCommandAndOption)
{
    const std::string page = ManPage();
    ASSERT_FALSE(page.empty());
    for (const CliCommand& c : Commands) {
        SCOPED_TRACE(c.Name);
        const std::string section = Section(page, std::string(".SS \"") + c.Name + " " + c.Operands + "\"");
        ASSERT_FALSE(section.empty()) << "no subsection .SS \"" << c.Name << " " << c.Operands << "\"";
        for (const CliOption& o : c.Options)
            EXPECT_TRUE(Names(section, o.Name)) << o.Name;
        EXPECT_TRUE(Names(Section(page, ".SH SYNOPSIS"), std::string(c.Name))) << "synopsis";
    }
    const std::string common = Section(page, ".SH OPTIONS OF EVERY COMMAND");
    for (const CliOption& o : CommonOptions)
        EXPECT_TRUE(Names(common, o.Name)) << o.Name;
    const std::string statuses = Section(page, ".SH EXIT STATUS");
    for (int status : {EXIT_OK, EXIT_FAILED, EXIT_SCRIPT_ERROR, 3, EXIT_USAGE})
        EXPECT_NE(statuses.find("\n.B " + std::to_string(status) + "\n"), std::string::npos) << status;
    for (const char* part : {".SH ENVIRONMENT", ".SH FILES", ".SH EXAMPLES", ".SH STANDARD INPUT AND OUTPUT"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
}

TEST(CommandDocs, TheCompletionOffersExactlyTheTablesCommandsAndOptions)
{
    const std::string script = ReadWhole(kSource + "/data/bash-completion/grafivo-cli");
    ASSERT_FALSE(script.empty());
    std::set<std::string> commands;
    for (const CliCommand& c : Commands)
        commands.insert(c.Name);
    EXPECT_EQ(CompletionWords(script, "", "commands"), commands);
    std::set<std::string> common;
    for (const CliOption& o : CommonOptions)
        common.insert(o.Name);
    EXPECT_EQ(CompletionWords(script, "", "common"), common);
    for (const CliCommand& c : Commands) {
        SCOPED_TRACE(c.Name);
        std::set<std::string> options;
        for (const CliOption& o : c.Options)
            options.insert(o.Name);
        const std::string branch = std::string("\n        ") + c.Name + ")\n";
        ASSERT_NE(script.find(branch), std::string::npos) << "no case branch for the command";
        EXPECT_EQ(CompletionWords(script, branch, "options"), options);
        // Every option that takes a value is completed as one.
        for (const CliOption& o : c.Options) {
            if (o.Value != nullptr) {
                EXPECT_TRUE(Names(script.substr(0, script.find("local options files")), o.Name)) << o.Name;
            }
        }
    }
}

} // namespace
