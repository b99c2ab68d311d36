// Where a node's console socket lives, and the two ends of it.
//
// A node listens on a Unix-domain socket in the module directory, named for
// its node number and the machine's host name, so nodes of two machines that
// share the directory never meet. The socket exists with mode 0600 from the
// moment it is made (0660, and the directory's group, when that group is
// admitted). A module directory too long for a socket address
// (108 bytes) is reached through the directory's descriptor; where even that
// fails, the socket goes to a short runtime directory and a pointer file of
// the same name plus ".where" in the module directory holds its path.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor.h"
#include "platform/temporary_files.h"

namespace kw::watch {

// "kelwick-node<node>.<host>.sock".
std::string SocketName(int node, std::string_view host);
// The host in the name is this machine's as every node-local name carries
// it, HostTag() (platform/temporary_files.h).

// Who may attach besides the node's own user and root.
enum class Admit { kOwnerOnly, kOwnerAndGroup };

// The node's listening end. Made with Listen; removes its socket (and pointer
// file) when destroyed, and RemoveNow does the same from an end step.
class Listener {
 public:
  virtual ~Listener() = default;
  virtual int Fd() const = 0;  // non-blocking
  // The socket's path (for messages and tests).
  virtual const std::string& Path() const = 0;
  // Accepts one waiting console, non-blocking; an empty descriptor when none
  // waits or the peer may not attach (it is closed at once).
  virtual Descriptor Accept() = 0;
  virtual void RemoveNow() = 0;
};

// Listens for node `node` in `module_dir` (ending in '/'). On failure returns
// nullptr and puts the reason in `error`; the node runs on without a console.
// A stale socket of the same name (nobody listening) is replaced; a live one
// (another process of this node number) is left, and nullptr returned.
std::unique_ptr<Listener> Listen(const std::string& module_dir, int node, Admit admit,
                                 std::string& error);

// Listen's fallback on its own (Listen takes it when the module directory
// cannot hold the socket): the socket in `runtime_dir`, a directory of this
// user's that nobody else may write to, named for the module directory and
// the node, and the pointer file in `module_dir`.
std::unique_ptr<Listener> ListenInRuntimeDirectory(const std::string& module_dir,
                                                   const std::string& runtime_dir, int node,
                                                   Admit admit, std::string& error);

// A node socket found in the module directory, for NODES and WATCH.
struct FoundSocket {
  int node = 0;
  std::string path;        // the socket itself (through the pointer file if need be)
  std::string entry_path;  // what is in the module directory: the socket or its pointer file
};
// This host's node sockets in `module_dir`, in node order.
std::vector<FoundSocket> FindSockets(const std::string& module_dir, std::string_view host);

// Connects to a node's socket, blocking (a node accepts at once); a path too
// long for a socket address is reached through its directory's descriptor.
// nullopt on failure, with errno's reason in `error`; `refused` tells that
// nobody listens there or the socket is gone (the node is gone: its entry is
// stale).
std::optional<Descriptor> Connect(const std::string& path, std::string& error, bool& refused);

// Removes a stale entry (the socket and, for a pointer file, both). Only a
// socket is ever removed at the path a pointer file names.
void RemoveStale(const FoundSocket& found);

}  // namespace kw::watch
