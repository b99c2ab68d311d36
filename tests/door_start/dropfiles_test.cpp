/*
 * Follows a caller's details from the node configuration and the drop file into DoorInfo, at two
 * levels. The parser tests pass bytes straight to ParseNodeConfig and ParseDropFile and compare
 * the fields. The start-up tests write real files through StartFixture, run Start() and look at
 * the mode, the socket opened and the messages. Start() gives nullopt when the run goes on and 2
 * when start-up fails. The last group puts damaged bytes through both levels and checks that the
 * fields keep to their limits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "door/dropfiles.h"
#include "door/start.h"
#include "tests/door_start/start_fixture.h"

namespace kw {
namespace {

std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::string DoorSys52() {
  return Lines({"COM1:", "38400", "8", "2", "115200", "Y", "N", "Y", "Y", "Mara Quill",
                "Harbour Town, ME", "555-0100", "555-0101", "SECRETPW", "50", "12", "12/20/26",
                "3600", "60", "GR", "25", "N", "1,2", "1", "12/31/99", "7", "Z", "0", "0", "0",
                "0", "01/01/80", "C:\\BBS\\", "C:\\BBS\\", "Sysop Sam", "Gull", "00:00", "Y", "Y",
                "Y", "7", "0", "12/20/26", "10:00", "09:00", "0", "0", "0", "0", "comment", "0",
                "0"});
}

std::string DoorSys31Local() {
  std::string full = DoorSys52();
  std::vector<std::string> lines;
  size_t start = 0;
  for (int i = 0; i < 31; ++i) {
    size_t end = full.find("\r\n", start);
    lines.push_back(full.substr(start, end - start));
    // Skips CR and LF, so this relies on DoorSys52 keeping the default line end of Lines.
    start = end + 2;
  }
  lines[0] = "COM0:";
  return Lines(lines, "\n");
}

std::string ChainTxt(const std::string& baud) {
  return Lines({"12", "GULL", "Mara Quill", "", "30", "F", "100", "12/20/26", "80", "25", "60", "0",
                "0", "1", "1", "1830.000", "C:\\WWIV\\GFILES\\", "C:\\WWIV\\DATA\\", "LOG.TXT",
                baud, "1", "Quay BBS", "Sam", "10:00", "600", "0", "0", "0", "0", "8N1"},
               "\n");
}

// Builds a record of fixed offsets padded with spaces, not lines. The size tells the layouts
// apart, 128 bytes for the older and 129 for the newer, and it must reach past offset 125, the
// last one written.
std::string PcBoard(size_t size, const char* connect) {
  std::string file(size, ' ');
  // Replaces as many characters as it writes, so later offsets and the total size stay put.
  auto put = [&](size_t offset, std::string_view text) { file.replace(offset, text.size(), text); };
  put(0, "-1 0 0 0");
  put(13, "38400");
  put(18, connect);
  put(25, "MARA");
  put(40, "SECRETPW");
  put(84, "MARA QUILL");
  file[109] = 40;  // minutes left, little-endian
  file[110] = 0;
  file[111] = 6;  // node
  // Both table rows carry this digit: connected at 14400 the port comes out as 1, with "Local" as
  // 0.
  file[125] = '1';
  return file;
}

// The fields a drop file fills, as one line, so a mismatch shows them all.
std::string Summary(const DoorInfo& i) {
  // Fields are parted by one space, so two spaces after an equals sign in an expected string mean
  // that the field holds a single space, not that it is empty. That is how a text field the layout
  // does not supply reads.
  return "port=" + std::to_string(i.ComPort) + " baud=" + std::to_string(i.CallerBaud) +
         " portbaud=" + std::to_string(i.PortBaud) + " node=" + std::to_string(i.Node) +
         " name=" + i.CallerName + "|" + i.FirstName + "|" + i.LastName + " alias=" + i.Alias +
         " from=" + i.Location + " sec=" + std::to_string(i.SecurityLevel) +
         " min=" + std::to_string(i.StartMinutes) + "/" + std::to_string(i.GrantedMinutes) +
         " bbs=" + i.DoorBbsName + " sysop=" + i.DoorSysopName +
         " socket=" + std::to_string(i.SocketHandle);
}

struct DropCase {
  const char* name;
  DropFileKind kind;
  std::string bytes;
  std::string expected;
};

TEST(DropFiles, EveryLayoutFillsItsFields) {
  using K = DropFileKind;
  // The port is derived, not just copied: DOOR32.SYS type 2 gives port 1 and takes socket 9 from
  // its second line, while type 0 gives port 0 and leaves the socket at -1. DORINFO1.DEF reads the
  // number in front of "19200 BAUD,N,8,1" and joins the first and last name lines. Layouts with
  // one speed use it for caller and port alike, and the minutes fill both the start and the
  // granted field.
  const DropCase cases[] = {
      {"DOOR.SYS 52 lines", K::kDoorSys, DoorSys52(),
       "port=1 baud=38400 portbaud=115200 node=2 name=Mara Quill|Mara|Quill alias=Gull "
       "from=Harbour Town, ME sec=50 min=60/60 bbs=  sysop=Sysop Sam socket=-1"},
      {"DOOR.SYS 31 lines, local", K::kDoorSys, DoorSys31Local(),
       "port=0 baud=38400 portbaud=115200 node=2 name=Mara Quill|Mara|Quill alias=  "
       "from=Harbour Town, ME sec=50 min=60/60 bbs=  sysop=  socket=-1"},
      {"DOOR32.SYS telnet", K::kDoor32Sys,
       Lines({"2", "9", "57600", "Quay BBS 1.0", "12", "Mara Quill", "Gull", "40", "45", "1", "3"}),
       "port=1 baud=57600 portbaud=57600 node=3 name=Mara Quill|Mara|Quill alias=Gull from=  "
       "sec=40 min=45/45 bbs=Quay BBS 1.0 sysop=  socket=9"},
      {"DOOR32.SYS local", K::kDoor32Sys,
       Lines({"0", "0", "0", "Quay", "1", "Sam", "Sam", "100", "60", "1", "1"}, "\n"),
       "port=0 baud=0 portbaud=0 node=1 name=Sam|Sam|  alias=Sam from=  sec=100 min=60/60 "
       "bbs=Quay sysop=  socket=-1"},
      {"DORINFO1.DEF", K::kDorInfo,
       Lines({"QUAY BBS", "SAM", "SYSOP", "COM2", "19200 BAUD,N,8,1", "0", "MARA", "QUILL",
              "HARBOUR", "1", "30", "25"}),
       "port=2 baud=19200 portbaud=19200 node=0 name=MARA QUILL|MARA|QUILL alias=  from=HARBOUR "
       "sec=30 min=25/25 bbs=QUAY BBS sysop=SAM SYSOP socket=-1"},
      {"CHAIN.TXT counts seconds", K::kChainTxt, ChainTxt("38400"),
       "port=1 baud=38400 portbaud=38400 node=0 name=Mara Quill|Mara|Quill alias=GULL from=  "
       "sec=60 min=30/30 bbs=Quay BBS sysop=Sam socket=-1"},
      {"CHAIN.TXT KB is local", K::kChainTxt, ChainTxt("KB"),
       "port=0 baud=0 portbaud=0 node=0 name=Mara Quill|Mara|Quill alias=GULL from=  "
       "sec=60 min=30/30 bbs=Quay BBS sysop=Sam socket=-1"},
      {"TRIBBS.SYS", K::kTriBbsSys,
       Lines({"5", "Mara Quill", "PASSWORD", "70", "Y", "Y", "55", "555-0100", "Harbour, ME",
              "01/01/80", "4", "2", "9600", "19200", "Y", "Y", "Quay", "Sam", "Gull", "N"}),
       "port=2 baud=9600 portbaud=19200 node=4 name=Mara Quill|Mara|Quill alias=Gull "
       "from=Harbour, ME sec=70 min=55/55 bbs=Quay sysop=Sam socket=-1"},
      {"SFDOORS.DAT", K::kSfDoorsDat,
       Lines({"3", "MARA QUILL", "PASSWORD", "MARA", "14400", "1", "33", "36000", "C:\\SF\\",
              "TRUE", "20", "0", "0", "60", "10:00", "0", "FALSE", "FALSE", "FALSE", "14400",
              "TRUE", "1", "1", "5", "0", "0", "0", "0", "0", "0", "555-0100", "HARBOUR", "",
              "FALSE"}),
       "port=1 baud=14400 portbaud=14400 node=5 name=MARA QUILL|MARA|QUILL alias=  from=HARBOUR "
       "sec=20 min=33/33 bbs=  sysop=  socket=-1"},
      {"PCBOARD.SYS older layout", K::kPcBoard12, PcBoard(128, "14400"),
       "port=1 baud=14400 portbaud=38400 node=6 name=MARA QUILL|MARA|QUILL alias=  from=  sec=0 "
       "min=40/40 bbs=  sysop=  socket=-1"},
      {"PCBOARD.SYS newer layout, local", K::kPcBoard14, PcBoard(129, "Local"),
       "port=0 baud=0 portbaud=38400 node=6 name=MARA QUILL|MARA|QUILL alias=  from=  sec=0 "
       "min=40/40 bbs=  sysop=  socket=-1"},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorInfo info;
    ASSERT_EQ(ParseDropFile(c.kind, c.bytes, info), ReadResult::kRead);
    EXPECT_EQ(Summary(info), c.expected);
    // Email is not part of Summary, so this search is what would notice a password line landing
    // there.
    for (const std::string* text : {&info.CallerName, &info.FirstName, &info.LastName, &info.Alias,
                                    &info.Location, &info.Email, &info.DoorBbsName})
      EXPECT_EQ(text->find("SECRET"), std::string::npos) << "password kept";
  }
}

TEST(DropFiles, NodeConfigurationNamesWinOverTheDropFile) {
  DoorInfo info;
  ASSERT_EQ(ParseNodeConfig("DORINFO\n/bbs/node1\nThe Quay\nMara\n19200\n/tmp\n\n\n\n0\n", info),
            ReadResult::kRead);
  EXPECT_EQ(info.BbsType, "DORINFO");
  EXPECT_EQ(info.DropDir, "/bbs/node1/");
  EXPECT_EQ(info.PortBaud, 19200);
  // Has to come second and on the same info: names and a port speed already set are kept, so of
  // the 2400 here just the caller's speed changes.
  ParseDropFile(DropFileKind::kDorInfo, Lines({"QUAY BBS", "SAM", "SYSOP", "COM1", "2400 BAUD"}), info);
  EXPECT_EQ(info.DoorBbsName, "The Quay");
  EXPECT_EQ(info.DoorSysopName, "Mara");
  EXPECT_EQ(info.PortBaud, 19200);
  EXPECT_EQ(info.CallerBaud, 2400);
}

TEST(DropFiles, SocketFromTheCommandLineWins) {
  DoorInfo info;
  // A handle that is already set stands; the 9 on the second line of the file must not replace it.
  info.SocketHandle = 4;
  ParseDropFile(DropFileKind::kDoor32Sys, Lines({"2", "9", "0"}), info);
  EXPECT_EQ(info.SocketHandle, 4);
}

TEST(DropFiles, NodeConfigurationLines) {
  struct Case {
    const char* name;
    std::string bytes;
    ReadResult result;
    std::string bbs_type, drop_dir;
    int32_t port_baud;
  };
  const Case cases[] = {
      {"telnet in any case", "DOOR32\r\n/bbs/n1/\r\nQ\r\nS\r\nTelNet\r\n", ReadResult::kRead, "DOOR32",
       "/bbs/n1/", 0},
      {"empty dir stays empty", "DOORSYS\n\nQ\nS\n2400\n", ReadResult::kRead, "DOORSYS", "", 2400},
      {"backslash ends a dir too", "DOORSYS\nC:\\BBS\\\n", ReadResult::kRead, "DOORSYS", "C:\\BBS\\", 0},
      {"type is cut to 15", "PCBOARD14PCBOARD14\n", ReadResult::kRead, "PCBOARD14PCBOAR", "", 0},
      {"tenth line not a number", "DOORSYS\nd\nQ\nS\n2400\n\n\n\n\nten\n", ReadResult::kReadError,
       "DOORSYS", "d/", 2400},
      {"binary third line stops the reading", std::string("DOORSYS\nd\nQ\0x\nS\n9600\n", 20),
       ReadResult::kReadError, "DOORSYS", "d/", 0},
      {"Ctrl-Z ends the text", "WWIV\nd\n\x1a\0\0\0", ReadResult::kRead, "WWIV", "d/", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorInfo info;
    EXPECT_EQ(ParseNodeConfig(c.bytes, info), c.result);
    EXPECT_EQ(info.BbsType, c.bbs_type);
    EXPECT_EQ(info.DropDir, c.drop_dir);
    EXPECT_EQ(info.PortBaud, c.port_baud);
  }
}

// --- Through DoorStart: files found ignoring case, the mode the port sets ---

TEST(DropFilesStart, RemoteCallerOnStandardIo) {
  StartFixture f({"/N2"});
  f.directory.Write("node.cfg", "DOORSYS\ndrops\nThe Quay\nMara\nTELNET\n");
  std::filesystem::create_directory(f.directory.path() + "drops");
  f.directory.Write("drops/DOOR.SYS", DoorSys52());
  EXPECT_EQ(f.Start(), std::nullopt);
  EXPECT_FALSE(f.info().LocalMode);
  EXPECT_EQ(f.info().CallerName, "Mara Quill");
  EXPECT_EQ(f.info().DoorSysopName, "Mara");
  // A connection was opened, with -1 for no socket, which here means standard input and output. An
  // empty optional would mean that none was opened.
  EXPECT_EQ(f.opened_socket, -1);
  EXPECT_FALSE(f.terminal.Attached());
}

TEST(DropFilesStart, Door32SocketFromAnotherConfigurationFile) {
  StartFixture f({"/Cnode7.cfg"}, TerminalMode::kAttached);
  // The file named after /C is found ignoring case too, and its second line may be a full path.
  f.directory.Write("NODE7.CFG", "DOOR32\n" + f.directory.path() + "\nQ\nS\nTELNET\n");
  f.directory.Write("Door32.Sys", Lines({"2", "9", "57600", "Q", "1", "Mara", "Gull", "10", "30", "1", "7"}));
  EXPECT_EQ(f.Start(), std::nullopt);
  EXPECT_EQ(f.opened_socket, 9);
  EXPECT_TRUE(f.terminal.Attached());  // the caller is on the socket, not on the terminal
  EXPECT_EQ(f.info().Node, 7);
}

TEST(DropFilesStart, Door32CommTypeZeroIsTheCallerOnStandardIoWhenNoTerminalIsThere) {
  // The same two files give opposite results: at a terminal the run is local and opens nothing, on
  // pipes the caller is remote and the connection is opened with -1.
  for (TerminalMode mode : {TerminalMode::kDetached, TerminalMode::kAttached}) {
    const bool at_terminal = mode == TerminalMode::kAttached;
    SCOPED_TRACE(at_terminal ? "at a terminal" : "on pipes");
    StartFixture f({"/N1"}, mode);
    f.directory.Write("node.cfg", "DOOR32\n\nQ\nS\nTELNET\n");
    f.directory.Write("door32.sys", Lines({"0", "0", "0", "Q", "1", "Mara", "Gull", "10", "30", "1", "1"}));
    EXPECT_EQ(f.Start(), std::nullopt);
    EXPECT_EQ(f.info().LocalMode, at_terminal);
    EXPECT_EQ(f.opened_socket, at_terminal ? std::optional<int>() : std::optional<int>(-1));
  }
}

TEST(DropFilesStart, PortZeroIsLocalWithoutAConnection) {
  StartFixture f({"/N1"});
  f.directory.Write("node.cfg", "DOORSYS\n\nQ\nS\n2400\n");
  f.directory.Write("door.sys", DoorSys31Local());
  EXPECT_EQ(f.Start(), std::nullopt);
  EXPECT_TRUE(f.info().LocalMode);
  EXPECT_FALSE(f.opened_socket);
  // A local run keeps what the drop file gave: no logon prompt.
  EXPECT_EQ(f.info().CallerName, "Mara Quill");
}

// --- Start-up failures: two BELs, on the local screen, exit code 2 ---

struct FailureCase {
  const char* name;
  // An empty drop_name writes no drop file, whereas a name with empty drop_bytes writes a file of
  // zero bytes; the two end in different messages.
  std::string node_cfg;  // not written when empty
  std::string drop_name;  // below drops/; not written when empty
  std::string drop_bytes;
  std::string message;
};

TEST(DropFilesStart, FailureMessages) {
  const std::string no_file = "\x01";  // marker: make a directory instead of a file
  // The messages name the file as its type spells it, so tribbs.sys on disk is reported as
  // TRIBBS.SYS. A file that is absent, one that cannot be opened and one that cannot be read each
  // have their own wording. The last row is 128 bytes, enough for the older layout and one short
  // of the newer.
  const FailureCase cases[] = {
      {"no node configuration", "", "", "", "\xFE ERROR: Unable to open file 'node.cfg'!"},
      {"unknown BBS type", "MAXIMUS\ndrops\n", "", "",
       "\xFE Error in configuration--invalid BBS type 'MAXIMUS'!"},
      {"lower-case type is not a type", "doorsys\ndrops\n", "", "",
       "\xFE Error in configuration--invalid BBS type 'doorsys'!"},
      {"drop file missing", "DOORSYS\ndrops\n", "", "", "\xFE ERROR: drops/DOOR.SYS not found!"},
      {"drop file cannot be opened", "TRIBBS\ndrops\n", "tribbs.sys", no_file,
       "\xFE ERROR opening file:  drops/TRIBBS.SYS!"},
      {"drop file empty", "SPITFIRE\ndrops\n", "SFDOORS.DAT", "",
       "\xFE ERROR: Could not read from file: drops/SFDOORS.DAT"},
      {"binary drop file", "DORINFO\ndrops\n", "dorinfo1.def", std::string("COM1\0\xff\xfe", 7),
       "\xFE ERROR: Could not read from file: drops/DORINFO1.DEF"},
      {"PCBOARD.SYS shorter than the newer layout", "PCBOARD14\ndrops\n", "pcboard.sys",
       std::string(128, ' '), "\xFE ERROR: Could not read from file: drops/PCBOARD.SYS"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartFixture f({"/N1"});
    if (!c.node_cfg.empty()) f.directory.Write("node.cfg", c.node_cfg);
    std::filesystem::create_directory(f.directory.path() + "drops");
    if (c.drop_bytes == no_file)
      std::filesystem::create_directory(f.directory.path() + "drops/" + c.drop_name);
    else if (!c.drop_name.empty())
      f.directory.Write("drops/" + c.drop_name, c.drop_bytes);
    EXPECT_EQ(f.Start(), 2);
    ASSERT_FALSE(f.terminal.sysop_reports().empty());
    EXPECT_EQ(f.terminal.sysop_reports().back(), "\a\a" + c.message);
    // Searched without the two BELs, which go to the sysop's report but are not painted.
    EXPECT_TRUE(f.ScreenShows(c.message));
    // Start-up fails before any connection is opened, so the message cannot reach a caller.
    EXPECT_FALSE(f.opened_socket);
  }
}

TEST(DropFilesStart, ConfigurationReadErrorWaitsForAKeyAndGoesOn) {
  StartFixture f({"/N1"}, TerminalMode::kAttached);
  f.directory.Write("node.cfg", "DOORSYS\n\nQ\nS\n2400\n\n\n\n\nten\n");
  f.directory.Write("door.sys", DoorSys52());
  // Queued before Start(), because the error message waits for a key on an attached terminal.
  f.terminal.AddKey(' ');
  EXPECT_EQ(f.Start(), std::nullopt);
  EXPECT_EQ(f.terminal.sysop_reports().front(), "\a\a\xFE Error in configuration file 'node.cfg'!");
  // Shows that the wait took the key; a start that skipped the wait would leave it queued.
  EXPECT_EQ(f.terminal.keys_left(), 0u);
  EXPECT_EQ(f.info().CallerName, "Mara Quill");
}

// The minutes line of a drop file, however padded, is the number it holds,
// capped at the most the field takes.
TEST(DropFiles, MinutesLineReadsAsTheNumberItHolds) {
  const struct {
    const char* line;
    uint16_t minutes;
  } cases[] = {{"30", 30}, {" 30 ", 30}, {"\t30\t", 30}, {"99999999999", 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.line + "\"");
    DoorInfo door32;
    ASSERT_EQ(ParseDropFile(DropFileKind::kDoor32Sys,
                            Lines({"2", "5", "38400", "Q", "1", "Mara", "Gull", "10", c.line, "1", "1"}),
                            door32),
              ReadResult::kRead);
    EXPECT_EQ(door32.StartMinutes, c.minutes);
    // StartMinutes is unsigned and could hold 65535, but GrantedMinutes is signed. The cap of
    // 32767 fits both, so the cast changes nothing and the two fields agree.
    EXPECT_EQ(door32.GrantedMinutes, static_cast<int16_t>(c.minutes));
  }
}

// --- Bad input never crashes and never overfills a field ---

void ExpectFieldsWithinCapacity(const DoorInfo& info) {
  namespace cap = door_capacity;
  // A std::string grows without complaint, so a field that was not cut shows up just in its size.
  EXPECT_LE(info.BbsType.size(), cap::kBbsType);
  EXPECT_LE(info.CallerName.size(), cap::kCallerName);
  EXPECT_LE(info.FirstName.size(), cap::kFirstName);
  EXPECT_LE(info.LastName.size(), cap::kLastName);
  EXPECT_LE(info.Alias.size(), cap::kAlias);
  EXPECT_LE(info.Location.size(), cap::kLocation);
  EXPECT_LE(info.DoorBbsName.size(), cap::kDoorBbsName);
  EXPECT_LE(info.DoorSysopName.size(), cap::kDoorSysopName);
  EXPECT_LE(info.DropDir.size(), cap::kDropDir);
  // More than this would turn negative in the signed GrantedMinutes.
  EXPECT_LE(info.StartMinutes, 32767);
}

struct BadInput {
  const char* name;
  std::string bytes;
};

std::vector<BadInput> BadInputs() {
  // Since 7 is odd, each round of 256 steps yields every byte value once, NUL, line ends and
  // Ctrl-Z among them, in a scattered order. The first byte is a NUL.
  std::string binary;
  for (int round = 0; round < 3; ++round)
    for (int byte = 0; byte < 256; ++byte) binary.push_back(static_cast<char>(byte * 7 + round));
  // Lines of one repeated digit test two limits at once: the length of a text field and the range
  // of a number.
  std::string long_lines;
  for (int i = 0; i < 40; ++i) long_lines += std::string(300, static_cast<char>('0' + i % 10)) + "\r\n";
  // The huge numbers do not fit in 64 bits and are negative, and they fill the text lines as well
  // as the numeric ones.
  return {{"empty", ""},
          {"truncated", "COM1:\r\n384"},
          {"binary", binary},
          {"300-character lines", long_lines},
          {"line ends only", "\r\n\n\r\r\n"},
          {"huge numbers", Lines(std::vector<std::string>(40, "-99999999999999999999"))}};
}

TEST(DropFilesBadInput, ParsersStayInBounds) {
  const DropFileKind kinds[] = {DropFileKind::kDoorSys,   DropFileKind::kDoor32Sys,
                                DropFileKind::kDorInfo,   DropFileKind::kChainTxt,
                                DropFileKind::kTriBbsSys, DropFileKind::kSfDoorsDat,
                                DropFileKind::kPcBoard12, DropFileKind::kPcBoard14};
  for (const BadInput& input : BadInputs()) {
    SCOPED_TRACE(input.name);
    for (DropFileKind kind : kinds) {
      SCOPED_TRACE(static_cast<int>(kind));
      DoorInfo info;
      ReadResult result = ParseDropFile(kind, input.bytes, info);
      // The empty input is the one with a fixed result; the others may be read or refused, as long
      // as the fields stay within bounds.
      if (input.bytes.empty()) {
        EXPECT_EQ(result, ReadResult::kReadError);
      }
      ExpectFieldsWithinCapacity(info);
    }
    DoorInfo config;
    ParseNodeConfig(input.bytes, config);
    ExpectFieldsWithinCapacity(config);
    for (StatusSettingsFile file : {StatusSettingsFile::kIgm, StatusSettingsFile::kSysop}) {
      DoorInfo settings;
      ReadStatusSettings(input.bytes, file, settings);
      // The ranges below hold after both steps, the reading and the defaults, so they are checked
      // here and not straight after the reading. A background of 0 is ruled out.
      ApplyDefaults(settings);
      EXPECT_LE(settings.StatusStyle, 3);
      EXPECT_LE(settings.StatusFore, 15);
      EXPECT_GE(settings.StatusBack, 1);
      EXPECT_LE(settings.StatusBack, 7);
    }
  }
}

TEST(DropFilesBadInput, StartEndsWithAMessageOrGoesOn) {
  const char* types[] = {"DOORSYS", "DOOR32", "DORINFO", "WWIV", "TRIBBS", "SPITFIRE",
                         "PCBOARD12", "PCBOARD14"};
  for (const BadInput& input : BadInputs()) {
    SCOPED_TRACE(input.name);
    {
      SCOPED_TRACE("as node.cfg");
      StartFixture f({"/N1"});
      f.directory.Write("node.cfg", input.bytes);
      // None of the inputs has a known BBS type on its first line, so start-up cannot get as far
      // as a drop file.
      EXPECT_EQ(f.Start(), 2);
      EXPECT_EQ(f.terminal.sysop_reports().back().substr(0, 3), "\a\a\xFE");
    }
    {
      SCOPED_TRACE("as sysop.dat");
      StartFixture f({"/M"});
      f.directory.Write("sysop.dat", input.bytes);
      // Unlike node.cfg, a damaged sysop.dat does not stop the run.
      EXPECT_EQ(f.Start(), std::nullopt);
    }
    for (const char* type : types) {
      SCOPED_TRACE(type);
      StartFixture f({"/N1"});
      // The type is valid and the directory line empty, so the drop file is looked for beside
      // node.cfg and its contents are all that is wrong.
      f.directory.Write("node.cfg", std::string(type) + "\n\n");
      const DropFileType* drop = FindDropFileType(type);
      ASSERT_NE(drop, nullptr);
      f.directory.Write(std::string(drop->file_name), input.bytes);
      std::optional<int> end = f.Start();
      // Either a start-up message and exit code 2, or a run that goes on
      // (or times out at once for a file that grants no minutes).
      if (end == 2) {
        EXPECT_EQ(f.terminal.sysop_reports().back().substr(0, 3), "\a\a\xFE");
      } else if (end) {
        EXPECT_EQ(*end, 1);
      }
      // Checked for failed starts as well, since fields may have been filled before the error.
      ExpectFieldsWithinCapacity(f.info());
    }
  }
}

}  // namespace
}  // namespace kw
