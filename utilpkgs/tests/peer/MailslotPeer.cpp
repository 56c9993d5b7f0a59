// The second process of the mailslot tests: a terminal that reports what it receives on
// standard output and, on request, sends, echoes and repeats messages.
//
//   mailslot_peer try <name>
//       tries to create a mailslot server of that name; prints "CREATED" or "REFUSED <text>".
//   mailslot_peer listen <name> <target|-> <local|domain> <timeout-ms> [echo] [command...]
//       runs a terminal on <name> whose client writes to <target> ("-": the same name), prints
//       "READY <sender id>", then runs the commands and afterwards listens until the timeout or
//       until it received "quit". Every delivered message is printed as
//       "MSG <sender id> <self|other> <payload>". With "echo" every message of another sender is
//       answered with "ack:<payload>". Commands: "send:<text>", "dup" (sends the last message
//       again with the same header), "wait:<ms>".
#include <yarvick/Mailslot.h>

#include <rtl/Streams.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Peer : public TObject {
public:
  TMailslotTerminal* terminal = nullptr;
  bool echo = false;
  bool quit = false;

  void Received(TObject*, Integer senderId, Word size) {
    std::string payload(size, '\0');
    if (size > 0) terminal->ReceiveStream->Read(payload.data(), size);
    bool self = static_cast<std::uint32_t>(senderId) == terminal->GetSenderId();
    std::printf("MSG %08x %s %s\n", static_cast<unsigned>(senderId), self ? "self" : "other", payload.c_str());
    std::fflush(stdout);
    if (self) return;
    if (payload == "quit" || payload == "ack:quit") quit = true;
    if (echo) {
      std::string reply = "ack:" + payload;
      terminal->WriteMessage(reply.data(), static_cast<Integer>(reply.size()));
    }
  }
};

void Pump(int ms, const bool* stop = nullptr) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (stop && *stop) return;
    CheckSynchronize(10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "try") == 0) {
    try {
      TMailslotServer server(nullptr, argv[2]);
      std::printf("CREATED\n");
    } catch (const EMailslotServerError& e) {
      std::printf("REFUSED %s\n", e.GetMessage().c_str());
    }
    return 0;
  }
  if (argc < 6 || std::strcmp(argv[1], "listen") != 0) {
    std::fprintf(stderr, "usage: mailslot_peer try <name> | listen <name> <target|-> <local|domain> <ms> ...\n");
    return 2;
  }
  std::string name = argv[2], target = argv[3], mode = argv[4];
  int timeout = std::atoi(argv[5]);
  Peer peer;
  TMailslotTerminal terminal(nullptr, name);
  terminal.SetInterval(20);
  terminal.SetReceiver(mode == "local" ? rcLocalComputer : rcPrimaryDomain);
  if (target != "-") terminal.GetClient()->SetMailslotName(target);
  peer.terminal = &terminal;
  terminal.OnNewMessage = TNewMessageEvent(&peer, &Peer::Received);
  std::printf("READY %08x\n", static_cast<unsigned>(terminal.GetSenderId()));
  std::fflush(stdout);

  std::string last;
  std::uint32_t lastSequence = 0;
  for (int i = 6; i < argc; ++i) {
    std::string cmd = argv[i];
    if (cmd == "echo") {
      peer.echo = true;
    } else if (cmd.rfind("send:", 0) == 0) {
      last = cmd.substr(5);
      terminal.WriteMessage(last.data(), static_cast<Integer>(last.size()));
      lastSequence = terminal.GetSequence();
    } else if (cmd == "dup") {
      // The same header and payload again, as a network that delivers a datagram twice would.
      std::string message(8, '\0');
      std::uint32_t id = terminal.GetSenderId();
      for (int k = 0; k < 4; ++k) {
        message[k] = static_cast<char>(id >> (8 * k));
        message[4 + k] = static_cast<char>(lastSequence >> (8 * k));
      }
      message += last;
      TMailslotClient raw(nullptr);
      raw.SetMailslotName(terminal.GetClient()->GetMailslotName());
      raw.SetReceiver(terminal.GetReceiver());
      raw.WriteMessage(message.data(), static_cast<Integer>(message.size()));
    } else if (cmd.rfind("wait:", 0) == 0) {
      Pump(std::atoi(cmd.c_str() + 5));
    }
    Pump(30);
  }
  Pump(timeout, &peer.quit);
  Pump(100);  // lets the last echo go out
  std::printf("DONE\n");
  std::fflush(stdout);
  return 0;
}
