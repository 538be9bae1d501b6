#include "data/display_text.h"
#include "data/memory_settings_store.h"
#include "data/record_parser.h"
#include "reminder/scan.h"
#include "tests/cli/program_run.h"
#include "tests/unit/data_files.h"
#include "ui/stored_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace candlewatcher {
namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::Quoted;
using testing_support::ReadBytes;
using testing_support::Record;
using testing_support::RunProgram;
using testing_support::TemporaryDirectory;
using testing_support::WriteBytes;

// Stored settings as the settings dialog leaves them: the INI file QSettings reads.
void StoreSettings(const TemporaryDirectory& scratch, const std::string& warn, const std::string& warnDays) {
    fs::create_directories(scratch.Path() / "config" / "Candlewatcher");
    WriteBytes(scratch.Path() / "config" / "Candlewatcher" / "Candlewatcher.ini",
               "[Settings]\nWarn=" + warn + "\nWarn%20Days=" + warnDays + "\n");
}

struct ListCase {
    const char* label;
    std::optional<std::string> file; // birthday.dat, or none at all
    CalendarDate today;
    std::optional<std::pair<std::string, std::string>> stored; // Warn, Warn Days
    std::optional<std::string> days;                           // --days
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.label;
}

// What the panel shows for the same file, day and settings, every row of it, one a line.
std::string PanelRows(const ListCase& c) {
    MemorySettingsStore store;
    if (c.stored) {
        store.Put("Candlewatcher", "Settings", "Warn", c.stored->first);
        store.Put("Candlewatcher", "Settings", "Warn Days", c.stored->second);
    }
    const WarnSettings settings = c.days ? WarnSettings{1, std::stod(*c.days)} : LoadWarnSettings(store);
    const ScanResult scan = ScanBirthdays(c.today, settings.Warn, settings.WarnDays, c.file.has_value(),
                                          ParseBirthdayRecords(c.file.value_or("")));
    std::string lines;
    for (const ReminderRow& row : scan.Rows) {
        lines += DisplayText(row.Text).toStdString() + "\n";
    }
    return lines;
}

class ListOption : public testing::TestWithParam<ListCase> {};

TEST_P(ListOption, PrintsEveryRowThePanelShows) {
    const ListCase& c = GetParam();
    TemporaryDirectory scratch;
    if (c.file) {
        WriteBytes(scratch.Path() / "birthday.dat", *c.file);
    }
    if (c.stored) {
        StoreSettings(scratch, c.stored->first, c.stored->second);
    }
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", c.today.Year, c.today.Month, c.today.Day);
    std::vector<std::string> arguments = {"--list", "--data-dir", scratch.Path().string(), "--date", date};
    if (c.days) {
        arguments.insert(arguments.end(), {"--days", *c.days});
    }
    const Outcome outcome = RunProgram(scratch, arguments);
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Err, "");
    EXPECT_EQ(outcome.Out, PanelRows(c));
}

const std::string kDecember = Record("9", "12", "1980", "A") + Record("6", "12", "1990", "Ann Lee") +
                              Record("07", "12", "", "Zoe Brandt") + Record("16", "12", "1970", "E") +
                              Record("17", "12", "1970", "F");
// Names as a single-byte code page and as UTF-8 wrote them, an unknown year and 29 February.
const std::string kNames = Record("1", "3", "1970", "Jos\xE9 M\xFCller \x80") +
                           Record("28", "02", "1999", "Zo\xC3\xAB \xE2\x82\xAC") +
                           Record("29", "2", "x", "Leap") + Record("2", "3", "2000", "\xEF\xBB\xBFMarked");

std::string ManyTomorrow() {
    std::string file;
    for (int i = 0; i < 20; ++i) {
        file += Record("7", "12", std::to_string(1950 + i), "Person " + std::to_string(i));
    }
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    FilesDaysSettings, ListOption,
    testing::Values(ListCase{"no_settings_stored", kDecember, {6, 12, 2026}, {}, {}},
                    ListCase{"warn_off", kDecember, {6, 12, 2026}, {{"0", "10"}}, {}},
                    ListCase{"three_days_stored", kDecember, {6, 12, 2026}, {{"1", "3"}}, {}},
                    ListCase{"days_beat_the_settings", kDecember, {6, 12, 2026}, {{"0", "2"}}, "11"},
                    ListCase{"days_zero", kDecember, {6, 12, 2026}, {}, "0"},
                    ListCase{"no_cap_and_round_the_year", ManyTomorrow(), {6, 12, 2026}, {}, "400"},
                    ListCase{"names_and_leap_day", kNames, {27, 2, 2027}, {{"1", "5"}}, {}},
                    ListCase{"no_file", std::nullopt, {6, 12, 2026}, {}, {}},
                    ListCase{"empty_file", "", {6, 12, 2026}, {}, {}}));

// The command line turns stored bytes into text without Qt; it must come out as the windows show them.
class StoredBytes : public testing::TestWithParam<std::string> {};

TEST_P(StoredBytes, ReadAsTheWindowsShowThem) {
    EXPECT_EQ(DisplayUtf8(GetParam()), DisplayText(GetParam()).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Bytes, StoredBytes,
                         testing::Values("plain", "Zo\xC3\xAB \xF0\x9F\x8E\x82", "\xEF\xBB\xBFmarked",
                                         "\xEF\xBB\xBF\xEF\xBB\xBFtwice", "in\xEF\xBB\xBFside",
                                         "\xEF\xBF\xBE noncharacter",
                                         "Jos\xE9 \x80\x81\x8D\x8F\x90\x9D\x9F\xFF", "cut \xE2\x82",
                                         "surrogate \xED\xA0\x80", "overlong \xC0\xAF \xE0\x80\xAF",
                                         "beyond \xF4\x90\x80\x80", "last \xF4\x8F\xBF\xBF",
                                         std::string("nul\0byte", 8)));

struct FailureCase {
    const char* label;
    std::vector<std::string> arguments; // after --data-dir DIR
    std::function<void(const TemporaryDirectory&)> setUp;
    const char* message; // what standard error says, after "candlewatcher: "
    bool usage = false;  // arguments not understood: status 2 and a pointer to --help
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.label;
}

class Failure : public testing::TestWithParam<FailureCase> {};

TEST_P(Failure, SaysWhyOnOneLineAndWritesNothing) {
    const FailureCase& c = GetParam();
    TemporaryDirectory scratch;
    WriteBytes(scratch.Path() / "birthday.dat", Record("6", "12", "1990", "Ann"));
    WriteBytes(scratch.Path() / "out.ics", "before");
    if (c.setUp) {
        c.setUp(scratch);
    }
    // "OUT" stands for out.ics in the scratch folder, "DIR" for the folder itself, in arguments and message.
    const auto placed = [&](std::string text) {
        if (text == "OUT") {
            return (scratch.Path() / "out.ics").string();
        }
        const std::size_t dir = text.find("DIR");
        return dir == std::string::npos ? text : text.replace(dir, 3, scratch.Path().string());
    };
    std::vector<std::string> arguments = {"--data-dir", scratch.Path().string()};
    for (const std::string& argument : c.arguments) {
        arguments.push_back(placed(argument));
    }
    const Outcome outcome = RunProgram(scratch, arguments);
    EXPECT_EQ(outcome.Status, c.usage ? 2 : 1);
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(outcome.Err, "candlewatcher: " + placed(c.message) + "\n" +
                               (c.usage ? "Try 'candlewatcher --help'.\n" : ""));
    if (fs::is_regular_file(scratch.Path() / "out.ics")) {
        EXPECT_EQ(ReadBytes(scratch.Path() / "out.ics"), "before");
    }
    if (fs::is_regular_file(scratch.Path() / "birthday.dat")) {
        EXPECT_EQ(ReadBytes(scratch.Path() / "birthday.dat"), Record("6", "12", "1990", "Ann"));
    }
    for (const auto& entry : fs::directory_iterator(scratch.Path())) {
        EXPECT_NE(entry.path().filename().string().rfind(".out.ics", 0), 0u)
            << "left behind: " << entry.path();
    }
    for (const char* kept : {"config/Candlewatcher/addressbooks", "cache/Candlewatcher"}) {
        EXPECT_FALSE(fs::exists(scratch.Path() / kept)) << "kept: " << kept;
    }
}

void DataFileIsAFolder(const TemporaryDirectory& scratch) {
    fs::remove(scratch.Path() / "birthday.dat");
    fs::create_directory(scratch.Path() / "birthday.dat");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Failure,
    testing::Values(
        FailureCase{
            "days_not_a_number", {"--list", "--days", "abc"}, {}, "--days: abc: not a whole number >= 0"},
        FailureCase{"days_negative", {"--list", "--days", "-1"}, {}, "--days: -1: not a whole number >= 0"},
        FailureCase{"days_fraction", {"--list", "--days", "2.5"}, {}, "--days: 2.5: not a whole number >= 0"},
        FailureCase{"no_such_date",
                    {"--list", "--date", "2026-02-29"},
                    {},
                    "--date: 2026-02-29: not a date of the form YYYY-MM-DD"},
        FailureCase{"days_without_list", {"--days", "3"}, {}, "--days: only with --list"},
        FailureCase{
            "date_with_export", {"--export", "OUT", "--date", "2026-12-06"}, {}, "--date: only with --list"},
        FailureCase{"two_commands",
                    {"--list", "--export", "OUT"},
                    {},
                    "--list, --import, --export, --add-address-book, --address-books, --sync, "
                    "--remove-address-book: one at a time"},
        FailureCase{
            "user_without_add", {"--list", "--user", "ann"}, {}, "--user: only with --add-address-book"},
        FailureCase{"password_command_with_sync",
                    {"--sync", "--password-command", "cat pw"},
                    {},
                    "--password-command: only with --add-address-book"},
        FailureCase{
            "add_without_source", {"--add-address-book"}, {}, "missing value: --add-address-book", true},
        FailureCase{"add_missing_folder",
                    {"--add-address-book", "DIR/none"},
                    {},
                    "--add-address-book: DIR/none: No such file or directory"},
        FailureCase{"add_url_with_password",
                    {"--add-address-book", "https://ann:secret@127.0.0.1:1/"},
                    {},
                    "--add-address-book: https://ann:secret@127.0.0.1:1/: give the user with --user and the "
                    "password with --password-command, not in the URL"},
        FailureCase{"remove_unknown_number",
                    {"--remove-address-book", "1"},
                    {},
                    "--remove-address-book: no address book \"1\" is subscribed (see --address-books)"},
        FailureCase{"import_without_files", {"--import"}, {}, "--import: no vCard file given"},
        FailureCase{"import_missing_file",
                    {"--import", "DIR/none.vcf"},
                    {},
                    "--import: DIR/none.vcf: No such file or directory"},
        FailureCase{"import_into_unreadable_file",
                    {"--import", "DIR/cards.vcf"},
                    [](const TemporaryDirectory& scratch) {
                        WriteBytes(scratch.Path() / "cards.vcf",
                                   "BEGIN:VCARD\r\nFN:Bob\r\nBDAY:1990-01-02\r\nEND:VCARD\r\n");
                        DataFileIsAFolder(scratch);
                    },
                    "--import: Cannot open \"DIR/birthday.dat\": Is a directory"},
        FailureCase{"list_in_missing_folder",
                    {"--list", "--data-dir", "DIR/none"},
                    {},
                    "--data-dir: DIR/none/: no such directory"},
        FailureCase{"export_from_a_file_as_folder",
                    {"--export", "OUT", "--data-dir", "DIR/birthday.dat"},
                    {},
                    "--data-dir: DIR/birthday.dat/: not a directory"},
        FailureCase{"empty_data_dir", {"--list", "--data-dir", ""}, {}, "--data-dir needs a directory"},
        FailureCase{"stray_argument", {"--list", "extra"}, {}, "unexpected argument: extra", true},
        FailureCase{"tray_with_argument", {"list"}, {}, "unexpected argument: list", true},
        FailureCase{"unknown_option", {"--list", "--frobnicate"}, {}, "unknown option: --frobnicate", true},
        FailureCase{"unknown_option_for_tray", {"--frobnicate=1"}, {}, "unknown option: --frobnicate", true},
        FailureCase{
            "qt_option_with_list", {"-style", "fusion", "--list"}, {}, "unknown option: -style", true},
        FailureCase{
            "qt_option_without_equals_form", {"-platform=xcb"}, {}, "unknown option: -platform", true},
        FailureCase{"missing_value", {"--export"}, {}, "missing value: --export", true},
        FailureCase{"qt_missing_value", {"-display"}, {}, "missing value: -display", true},
        FailureCase{"value_for_a_flag", {"--list=yes"}, {}, "unexpected value: --list=yes", true},
        FailureCase{"unreadable_file_list",
                    {"--list"},
                    DataFileIsAFolder,
                    "--list: Cannot read \"DIR/birthday.dat\": Is a directory"},
        FailureCase{"unreadable_file_export",
                    {"--export", "OUT"},
                    DataFileIsAFolder,
                    "--export: Cannot read \"DIR/birthday.dat\": Is a directory"},
        FailureCase{"export_into_missing_folder",
                    {"--export", "DIR/none/out.ics"},
                    {},
                    "--export: Cannot write \"DIR/none/out.ics\": No such file or directory"},
        FailureCase{"export_over_a_folder",
                    {"--export", "OUT"},
                    [](const TemporaryDirectory& scratch) {
                        fs::remove(scratch.Path() / "out.ics");
                        fs::create_directory(scratch.Path() / "out.ics");
                    },
                    "--export: Cannot write \"DIR/out.ics\": it is not an ordinary file"}));

TEST(CommandLine, AnswersVersionAndHelpWithoutADisplay) {
    TemporaryDirectory scratch;
    const Outcome version = RunProgram(scratch, {"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "candlewatcher " CANDLEWATCHER_VERSION "\n");
    const Outcome help = RunProgram(scratch, {"--help"});
    EXPECT_EQ(help.Status, 0);
    for (const char* option :
         {"--list", "--import", "--export <file>", "--days <n>", "--date <date>", "--data-dir <dir>",
          "--add-address-book <source>", "--user <name>", "--password-command <command>", "--address-books",
          "--sync", "--remove-address-book <book>", "-platform <name>", "-style <style>", "-reverse"}) {
        EXPECT_NE(help.Out.find(option), std::string::npos) << option << " missing from:\n" << help.Out;
    }
}

// The language follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG in that order, for the help as for the errors,
// without the locale itself being installed.
TEST(CommandLine, SpeaksTheUsersLanguage) {
    TemporaryDirectory scratch;
    const Outcome englishError = RunProgram(scratch, {"--frobnicate"});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"LANGUAGE=de", "Geburtstag"},
        {"LANGUAGE=fr", "anniversaire"},
        {"LANGUAGE=es", "cumpleaños"},
        {"LANGUAGE=it", "compleanno"},
        {"LANGUAGE=nl", "verjaardag"},
        {"LANGUAGE=pl", "urodzin"},
        {"LANGUAGE=pt_BR", "aniversário"},
        {"LANGUAGE=ru", "день рождения"},
        {"LANGUAGE=uk", "день народження"},
        {"LANGUAGE=ja", "誕生日"},
        {"LANGUAGE=ja LANG=de_DE.UTF-8", "誕生日"},
        {"LC_ALL=de_DE.UTF-8 LC_MESSAGES=fr_FR.UTF-8 LANG=it_IT.UTF-8", "Geburtstag"},
        {"LC_MESSAGES=fr_FR.UTF-8 LANG=it_IT.UTF-8", "anniversaire"},
        {"LANG=pt_BR.UTF-8", "aniversário"},
        {"LANGUAGE=xx:nl", "verjaardag"},
    };
    for (const auto& [environment, word] : cases) {
        const Outcome help = RunProgram(scratch, {"--help"}, environment);
        EXPECT_EQ(help.Status, 0) << environment;
        EXPECT_NE(help.Out.find(word), std::string::npos) << environment << ":\n" << help.Out;
        const Outcome error = RunProgram(scratch, {"--frobnicate"}, environment);
        EXPECT_EQ(error.Status, 2) << environment;
        EXPECT_NE(error.Err, englishError.Err) << environment;
        EXPECT_NE(error.Err.find("--frobnicate"), std::string::npos) << environment << ": " << error.Err;
        // The system's reason comes in the same language, never as question marks for want of a locale.
        const Outcome failed = RunProgram(
            scratch,
            {"--data-dir", scratch.Path().string(), "--export", (scratch.Path() / "none" / "x.ics").string()},
            environment);
        EXPECT_EQ(failed.Status, 1) << environment;
        EXPECT_EQ(failed.Err.find("??"), std::string::npos) << environment << ": " << failed.Err;
    }
}

// A language without a catalogue, an English one or the C locale: the English output, to the byte.
TEST(CommandLine, SpeaksEnglishWhereNoCatalogueAnswers) {
    TemporaryDirectory scratch;
    WriteBytes(scratch.Path() / "birthday.dat",
               Record("6", "12", "1990", "Ann") + Record("9", "12", "", "Tom"));
    const std::vector<std::vector<std::string>> runs = {
        {"--help"},
        {"--frobnicate"},
        {"--list", "--date", "2026-12-06", "--days", "5"},
        {"--days", "x", "--list"},
        {"--import", (scratch.Path() / "missing.vcf").string()}};
    for (std::vector<std::string> arguments : runs) {
        arguments.insert(arguments.begin(), {"--data-dir", scratch.Path().string()});
        const Outcome english = RunProgram(scratch, arguments);
        for (const char* environment :
             {"LANGUAGE=xx", "LANG=xx_YY.UTF-8", "LANGUAGE=en:de", "LC_ALL=C LANGUAGE=de", "LANG=C.UTF-8",
              "LC_MESSAGES=POSIX LANG=de_DE.UTF-8"}) {
            const Outcome other = RunProgram(scratch, arguments, environment);
            EXPECT_EQ(other.Status, english.Status) << environment << " " << arguments[2];
            EXPECT_EQ(other.Out, english.Out) << environment << " " << arguments[2];
            EXPECT_EQ(other.Err, english.Err) << environment << " " << arguments[2];
        }
    }
}

// Starting the tray program with no display to be had says so on one line, rather than Qt aborting.
TEST(CommandLine, TrayProgramWithoutADisplaySaysSo) {
    TemporaryDirectory scratch;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--data-dir", scratch.Path().string(), "-style=fusion", "-reverse"}}) {
        const Outcome outcome = RunProgram(scratch, arguments);
        EXPECT_EQ(outcome.Status, 1);
        EXPECT_EQ(outcome.Err,
                  "candlewatcher: no display to show the tray and the reminder on (DISPLAY and "
                  "WAYLAND_DISPLAY are unset); the command line works without one: see --help\n");
    }
}

// A module left behind by another version is refused by name, before its entry point is ever called.
TEST(CommandLine, RefusesAModuleOfAnotherVersion) {
    TemporaryDirectory scratch;
    const fs::path bin = scratch.Path() / "bin";
    fs::create_directory(bin);
    fs::copy_file(CANDLEWATCHER_EXE, bin / "candlewatcher");
    fs::copy_file(STALE_EXPORT_MODULE, bin / "libcandlewatcher_export.so");
    const Outcome outcome = RunProgram(scratch, {"--data-dir", scratch.Path().string(), "--export", "-"}, "",
                                       (bin / "candlewatcher").string());
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(outcome.Err, "candlewatcher: --export: cannot load the calendar export: " +
                               (bin / "libcandlewatcher_export.so").string() +
                               " is of version 0.9.0, the program of " + CANDLEWATCHER_VERSION + "\n");
}

struct LoadCase {
    const char* label;
    std::vector<std::string> arguments; // after --data-dir DIR
    std::vector<std::string> loaded;    // libraries (name prefixes) that must be loaded
    std::vector<std::string> notLoaded; // and those that must not
    bool subscribed;                    // a folder of cards is subscribed first
    std::string environment = "";       // more variables, such as a language
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.label;
}

// The names of the libraries the dynamic loader reported loading, from LD_DEBUG=files output.
std::vector<std::string> LoadedLibraries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string log = ReadBytes(entry.path());
        for (std::size_t at = 0; (at = log.find("file=", at)) != std::string::npos;) {
            at += 5;
            const std::string path = log.substr(at, log.find_first_of(" \t\n", at) - at);
            names.push_back(fs::path(path).filename().string());
        }
    }
    return names;
}

class LoadedLibrariesOf : public testing::TestWithParam<LoadCase> {};

// Each piece of work of the command line loads only what it needs: Qt, ICU and glib never, libical only
// for the calendar export, libcurl and the TLS and XML libraries only for adding and syncing address books.
TEST_P(LoadedLibrariesOf, AreOnlyThoseTheWorkNeeds) {
    const LoadCase& c = GetParam();
    TemporaryDirectory scratch;
    WriteBytes(scratch.Path() / "birthday.dat", Record("6", "12", "1990", "Ann"));
    WriteBytes(scratch.Path() / "a.vcf", "BEGIN:VCARD\r\nFN:Bob\r\nBDAY:1990-01-02\r\nEND:VCARD\r\n");
    if (c.subscribed) {
        fs::create_directory(scratch.Path() / "book");
        fs::copy_file(scratch.Path() / "a.vcf", scratch.Path() / "book" / "b.vcf");
        const Outcome added = RunProgram(scratch, {"--add-address-book", (scratch.Path() / "book").string()});
        ASSERT_EQ(added.Status, 0) << added.Err;
    }
    fs::create_directory(scratch.Path() / "loader");
    std::vector<std::string> arguments = {"--data-dir", scratch.Path().string()};
    for (const std::string& argument : c.arguments) {
        arguments.push_back(argument == "CARDS" ? (scratch.Path() / "a.vcf").string() : argument);
    }
    const Outcome outcome =
        RunProgram(scratch, arguments,
                   "LD_DEBUG=files LD_DEBUG_OUTPUT=" + Quoted((scratch.Path() / "loader" / "log").string()) +
                       " " + c.environment);
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    const std::vector<std::string> loaded = LoadedLibraries(scratch.Path() / "loader");
    ASSERT_FALSE(loaded.empty()) << "the loader reported nothing";
    const auto any = [&](const std::string& prefix) {
        return std::any_of(loaded.begin(), loaded.end(),
                           [&](const std::string& name) { return name.starts_with(prefix); });
    };
    for (const std::string& prefix : c.loaded) {
        EXPECT_TRUE(any(prefix)) << prefix << " not loaded";
    }
    for (const std::string& prefix : c.notLoaded) {
        EXPECT_FALSE(any(prefix)) << prefix << " loaded";
    }
}

const std::vector<std::string> kHeavy = {"libQt6",  "libicu", "libglib",  "libical",
                                         "libcurl", "libssl", "libexpat", "libcandlewatcher_addressbook"};

INSTANTIATE_TEST_SUITE_P(
    Work, LoadedLibrariesOf,
    testing::Values(LoadCase{"list", {"--list", "--days", "10"}, {"libc.so"}, kHeavy, false},
                    LoadCase{"list_subscribed", {"--list", "--days", "10"}, {"libc.so"}, kHeavy, true},
                    LoadCase{"import", {"--import", "CARDS"}, {}, kHeavy, false},
                    LoadCase{"help", {"--help"}, {}, kHeavy, false},
                    LoadCase{"help_in_german", {"--help"}, {}, kHeavy, false, "LANGUAGE=de"},
                    LoadCase{"list_in_japanese", {"--list"}, {"libc.so"}, kHeavy, false, "LANG=ja_JP.UTF-8"},
                    LoadCase{"version", {"--version"}, {}, kHeavy, false},
                    LoadCase{"address_books", {"--address-books"}, {}, kHeavy, true},
                    LoadCase{"export",
                             {"--export", "-"},
                             {"libcandlewatcher_export", "libical"},
                             {"libQt6", "libglib", "libcurl"},
                             true},
                    LoadCase{"sync",
                             {"--sync"},
                             {"libcandlewatcher_addressbook", "libcurl", "libexpat"},
                             {"libQt6", "libical"},
                             true}));

// Two files, one card already in the list: the rest goes in with one write, and a second run adds nothing.
TEST(CommandLine, ImportsVCardsAndSaysWhatItAddedAndSkipped) {
    TemporaryDirectory scratch;
    WriteBytes(scratch.Path() / "birthday.dat", Record("6", "12", "1990", "Ann"));
    WriteBytes(scratch.Path() / "a.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nBDAY:1990-12-06\r\nEND:VCARD\r\n"
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\r\nBDAY:--0102\r\nEND:VCARD\r\n");
    WriteBytes(scratch.Path() / "b.vcf", "BEGIN:VCARD\nVERSION:4.0\nFN:Cy\nBDAY:19800229\nEND:VCARD\n");
    const std::vector<std::string> arguments = {"--data-dir", scratch.Path().string(), "--import",
                                                (scratch.Path() / "a.vcf").string(),
                                                (scratch.Path() / "b.vcf").string()};
    const Outcome first = RunProgram(scratch, arguments);
    EXPECT_EQ(first.Status, 0) << first.Err;
    EXPECT_EQ(first.Out, "Added: Bob (2.1.)\nAdded: Cy (29.2.1980)\nSkipped: Ann: already in the list\n"
                         "2 added, 1 skipped\n");
    const std::string after =
        Record("6", "12", "1990", "Ann") + Record("2", "1", "0", "Bob") + Record("29", "2", "1980", "Cy");
    EXPECT_EQ(ReadBytes(scratch.Path() / "birthday.dat"), after);
    const Outcome again = RunProgram(scratch, arguments);
    EXPECT_EQ(again.Status, 0);
    EXPECT_NE(again.Out.find("0 added, 3 skipped"), std::string::npos) << again.Out;
    EXPECT_EQ(ReadBytes(scratch.Path() / "birthday.dat"), after);
}

// Names of files and folders are bytes: one written in Latin-1 is read and written as it is.
TEST(CommandLine, TakesPathsThatAreNotUtf8) {
    TemporaryDirectory scratch;
    const fs::path folder = scratch.Path() / "Mus\xE9"
                                             "e";
    const fs::path cards = scratch.Path() / "carte \xE9t\xE9.vcf";
    WriteBytes(cards, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\r\nBDAY:1990-12-07\r\nEND:VCARD\r\n");
    const Outcome import = RunProgram(scratch, {"--import", cards.string(), "--data-dir", folder.string()});
    EXPECT_EQ(import.Status, 0) << import.Err;
    EXPECT_EQ(import.Out, "Added: Bob (7.12.1990)\n1 added, 0 skipped\n");
    EXPECT_EQ(ReadBytes(folder / "birthday.dat"), Record("7", "12", "1990", "Bob"));
    const Outcome list =
        RunProgram(scratch, {"--list", "--date", "2026-12-06", "--data-dir", folder.string()});
    EXPECT_EQ(list.Status, 0) << list.Err;
    EXPECT_EQ(list.Out, "Bob (36 - 7\\12)\n");
}

TEST(CommandLine, ExportsToStandardOutputAndReplacesAFile) {
    TemporaryDirectory scratch;
    WriteBytes(scratch.Path() / "birthday.dat", Record("6", "12", "1990", "Ann") +
                                                    Record("31", "4", "", "Nobody") +
                                                    Record("x", "", "", "Nor"));
    const fs::path out = scratch.Path() / "out.ics";
    WriteBytes(out, "an older export");
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Outcome toFile =
        RunProgram(scratch, {"--data-dir", scratch.Path().string(), "--export", out.string()});
    const Outcome toStdout = RunProgram(scratch, {"--data-dir", scratch.Path().string(), "--export", "-"});
    for (const Outcome& outcome : {toFile, toStdout}) {
        EXPECT_EQ(outcome.Status, 0);
        EXPECT_EQ(outcome.Err, "candlewatcher: --export: 2 records left out: no calendar date\n");
    }
    EXPECT_EQ(toFile.Out, "");
    const std::string written = ReadBytes(out);
    EXPECT_EQ(written.rfind("BEGIN:VCALENDAR\r\n", 0), 0u) << written;
    EXPECT_NE(written.find("SUMMARY:Ann's birthday (born 1990)\r\n"), std::string::npos) << written;
    // The two differ in their DTSTAMP lines at most.
    const auto withoutStamp = [](std::string text) {
        for (std::size_t at; (at = text.find("DTSTAMP:")) != std::string::npos;) {
            text.erase(at, text.find('\n', at) + 1 - at);
        }
        return text;
    };
    EXPECT_EQ(withoutStamp(toStdout.Out), withoutStamp(written));
    EXPECT_EQ(fs::status(out).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "the replaced file keeps its mode";
}

} // namespace
} // namespace candlewatcher
