/*
 * Holds what a scan's command line comes to once parsed, with the usage text and the pointer to it
 * that follows a usage error. ParseArguments gives either a filled CliArguments or an empty
 * optional with the reason in `error`, so a caller must test the result before reading any option.
 * The usage text is one literal pieced together by the preprocessor, so Windows and other builds
 * show different options and folders under one name. AnswerMode and kTryHelp also serve the
 * --computer command, which parses its own arguments.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dw::app::cli {

// One value with three states instead of two flags, so a parsed command line cannot hold Yes and
// No at once. kAsk leaves each question to the person, while the other two settle it without
// waiting for input.
enum class AnswerMode { kAsk, kAssumeYes, kAssumeNo };

// The defaults describe a command line that gives only ROOT: ask about what is found, report as
// plain text, scan once. The separate commands in the usage, such as --list, --kept and
// --computer, have no field here.
struct CliArguments {
  // Must start as kAsk: with kAssumeYes as the default, a run given only ROOT would remove entries
  // without a question.
  AnswerMode mode = AnswerMode::kAsk;
  // Stands for a request for kUsage, which is not an error, so it travels in the result and not
  // through `error`.
  bool help = false;
  // Useful above all with a fixed answer: a person who is asked can type ? to see the evidence,
  // but under --assume-yes or --assume-no nobody is there to do so.
  bool details = false;
  // When false, the traces come as one list with "Clean all of this? [Y/n/e]", and answering e
  // there still leads to a question for each entry.
  bool each = false;     // the worm's traces asked about one by one, not listed for one answer
  // Keeps the two kinds of output on separate streams, since a single line of plain text among the
  // objects would break a program that parses standard output line by line.
  bool json = false;     // reports as JSON Lines on standard output, people's text on errors
  // The field exists in every build, though the Windows usage leaves the option out. The synopsis
  // shows --watch without a ROOT, as the drives that arrive take its place.
  bool watch = false;    // scans each removable drive as it arrives, until told to end
  // Like `watch`, declared on Windows too, where the usage does not offer it, so code that reads
  // it needs no #ifdef around the field.
  bool journal = false;  // each scan and what it did logged to the system journal
  // Empty until a ROOT is given. It is only text, a folder or a drive root such as E:, and says
  // nothing about whether that folder is present; the usage counts an absent one as a scan that
  // could not run, status 2.
  std::string root;
};

// Each system's build says only what holds on it: its own folders and settings, and no watch,
// journal or manual page on Windows.
inline constexpr const char* kUsage =
    "Usage: drivewarden-scan [--assume-yes | --assume-no] [--details] [--each] [--json]\n"
#ifdef _WIN32
    "                        ROOT\n"
#else
    "                        [--journal] ROOT\n"
    "       drivewarden-scan --watch [the options above]\n"
#endif
    "       drivewarden-scan --list\n"
    "       drivewarden-scan --kept | --restore ID [--to FOLDER] [--assume-yes | --assume-no]\n"
    "       drivewarden-scan --forget ID\n"
    "       drivewarden-scan --computer [--assume-yes | --assume-no] [--details] [--json]\n"
    "Scans the root folder of a removable drive for autorun-worm traces and asks before\n"
    "removing each one. Answer y or Enter for Yes, n for No, or ? to see the evidence for the\n"
    "question (attributes, size, last change, contents) and be asked again.\n"
    "What today's shortcut worms left (their shortcuts and programs, the files they hid, a\n"
    "folder left without a name) is listed at once, numbered and grouped by what cleaning\n"
    "does, and asked about once: \"Clean all of this? [Y/n/e]\". y or Enter cleans all of it,\n"
    "n leaves all of it, e asks about each entry on its own, ? prints every entry's evidence.\n"
    "Shortcuts and programs are the worm's only on evidence (what they start is hidden, or\n"
    "lies in a hidden folder); your own files and folders the worm hid are made visible\n"
    "again (hidden and system cleared, nothing else changed).\n"
    "Before each removal a copy of the entry is kept in the store of kept items\n"
#ifdef _WIN32
    "(%LOCALAPPDATA%\\Quillane\\Corvantis Drive Warden Kit\\Kept), so that it can be\n"
    "restored later. The scan history, scan.log, is kept beside the program. Deleting the\n"
    "program's folder leaves the kept copies and the window's settings (the registry key\n"
    "HKEY_CURRENT_USER\\Software\\Quillane\\Corvantis Drive Warden Kit): delete them too to\n"
    "leave no trace.\n"
#else
    "($XDG_DATA_HOME or ~/.local/share, then Quillane/Corvantis Drive Warden Kit/Kept), so\n"
    "that it can be restored later. The scan history, scan.log, is kept in\n"
    "$XDG_DATA_HOME/Quillane/Corvantis Drive Warden Kit. Deleting the program leaves the kept\n"
    "copies and the window's settings (~/.config/Quillane/Corvantis Drive Warden Kit.ini):\n"
    "delete them too to leave no trace.\n"
#endif
    "\n"
    "  --assume-yes  answer Yes to every question and the list (each printed with its answer)\n"
    "  --assume-no   answer No to every question and the list: report only, nothing changes\n"
    "  --details     print the evidence for each question and each listed entry, indented\n"
    "  --each        ask about each of the worms' traces on its own instead of listing them\n"
    "  --json        report as JSON Lines on standard output: one object per finding, one per\n"
#ifdef _WIN32
    "                action, a last summary (described in README.txt); questions and all\n"
#else
    "                action, a last summary (schema in drivewarden-scan(1)); questions and all\n"
#endif
    "                other text go to standard error\n"
#ifndef _WIN32
    "  --watch       wait for removable drives and scan each one as it arrives, one at a time,\n"
    "                answering as the other options say; SIGINT (Ctrl+C) or SIGTERM end it\n"
    "                between scans\n"
    "  --journal     log each scan and each entry removed to the systemd journal\n"
#endif
    "  --list        list the ready removable drives: label, drive root, mount folder\n"
    "  --kept        list the kept items: id, kept time, drive, path, what it was, size\n"
    "  --restore ID  put kept item ID back in its place on its drive; with --to FOLDER,\n"
    "                into FOLDER (when its drive is absent or the name is taken there).\n"
    "                A worm's shortcut or program asks first (No the default), as putting\n"
    "                it back lets the worm start again; --assume-yes or --assume-no answer\n"
    "  --forget ID   delete kept item ID for good\n"
    "  --computer    check this Windows computer for the worm that puts itself back on every\n"
    "                stick (Windows): start-up entries (Run and RunOnce keys, Winlogon's Shell\n"
    "                and Userinit, Startup folders, scheduled tasks) and running programs that\n"
    "                start a script host or interpreter (wscript, cscript, mshta, powershell,\n"
    "                rundll32, regsvr32, cmd, conhost) on a file in a place every user may\n"
    "                write or on a removable drive, and files with the bytes of a worm's program\n"
    "                a scan removed from a stick. Listed with their evidence in one review:\n"
    "                entries are removed first, then the programs ended, then the files\n"
    "                deleted, a copy of each entry and file kept (ids c1, c2, ... in --kept).\n"
    "                Nothing under the Windows folder or Program Files is touched unless its\n"
    "                bytes are a removed worm's. What only an administrator may change is\n"
    "                listed and left. Exit status as for a scan\n"
    "  --help        show this help\n"
    "ROOT is a folder or a drive root such as E: from --list.\n"
    "\n"
    "Exit status: 0 nothing found; 1 found, and all of it removed or made visible; 2 the scan\n"
    "could not run (bad usage, ROOT is not a present folder, its root cannot be read); 3 found,\n"
    "and something is left (answered No, left in the list, or an action failed).\n"
#ifndef _WIN32
    "--watch: 0 when told to end, 2 when it cannot watch.\n"
#endif
    "--kept, --restore and --forget: 0 done, 2 error.\n";

// What follows the one line that names a usage error.
inline constexpr const char* kTryHelp = "Try 'drivewarden-scan --help'.\n";

// The parsed command line, or empty when it is not valid (`error` then says why).
std::optional<CliArguments> ParseArguments(const std::vector<std::string>& args,
                                           std::string& error);

}  // namespace dw::app::cli
