// (Header only: the test programs glob only their *_test.cpp files.)
//
// A place of the house run in memory: a recording console with scripted
// keys, scripted draws, and the player's host record, visitor database and
// the day's news in a temporary directory, so the places' saves are real and
// silent. The
// transcript holds every line with its colour codes.
#pragma once

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "host/host_record.h"
#include "module/visit.h"
#include "tests/harness/harness.h"
#include "tests/harness/run_in_process.h"
#include "tests/harness/test_player.h"
#include "tests/host/recording_device.h"
#include "visit/news.h"
#include "visitors/database.h"

namespace kw {

struct HouseRig {
  explicit HouseRig(const PlayerChange& change = {}) {
    const HostPlayerRecord player = TestPlayer({}, change);
    const HostRecordBytes bytes = EncodeHostRecord(player);
    host.PlayerFile = directory.Write("PLAYER.DAT", std::string(bytes.begin(), bytes.end()));
    // The day's news file is there, so an entry is appended without a word.
    host.LordDir = directory.path();
    directory.Write(kNewsFileName,
                    std::string(kNewsHeader[0]) + "\r\n" + kNewsHeader[1] + "\r\n");
    LoadHostRecord(host, clock);
    files = VisitorFilesIn(directory.path());
    // A first visit of the day: a new database, nothing to tell.
    (void)EnterVisitor(clock, files, {player.RealName, player.Name, host.PlayerRecordNumber},
                       visitor);
  }

  // Keys for the menus, draws for Random, in order.
  void Script(std::string_view keys, std::initializer_list<int32_t> draws = {}) {
    for (char key : keys) screen.device.keys.push_back(Key::Character(static_cast<uint8_t>(key)));
    for (int32_t draw : draws) random.Add(draw);
  }
  std::vector<std::string> Transcript() const { return screen.device.Transcript(); }
  // The entries appended to the news file, after its header.
  std::string News() const {
    std::ifstream file(directory.path() + kNewsFileName, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text.substr(std::string(kNewsHeader[0]).size() + std::string(kNewsHeader[1]).size() + 4);
  }
  HostPlayerRecord PlayerOnDisk() {
    HostState on_disk;
    on_disk.PlayerFile = host.PlayerFile;
    LoadHostRecord(on_disk, clock);
    return on_disk.record;
  }
  VisitorRecord VisitorOnDisk() { return ReadAllVisitorRecords(clock, files.database).at(0); }

  TemporaryDirectory directory;
  VirtualClock clock;
  ScriptedRandom random;
  RecordingConsole screen;
  HostState host;
  ModuleConfig config;
  VisitState state;
  VisitorState visitor;
  VisitorFiles files;
  VisitContext visit{screen.console, clock, random,          host, config, state,
                     visitor,        files, directory.path()};
};

}  // namespace kw
