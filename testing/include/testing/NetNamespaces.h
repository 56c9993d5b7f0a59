// Two network namespaces joined by a veth pair on a private /24, made for one test and removed
// after it (needs root: "ip netns add"). Commands run inside one with Exec(name) + command.
#pragma once
#include <testing/TempRoot.h>

#include <string>
#include <unistd.h>

namespace testing_support {

class NamespacePair {
public:
  // prefix: a few letters naming the test's namespaces and links (with the process id).
  explicit NamespacePair(const std::string& prefix) {
    const int pid = ::getpid();
    a_ = prefix + "A" + std::to_string(pid);
    b_ = prefix + "B" + std::to_string(pid);
    subnet_ = "10.232." + std::to_string(pid % 200 + 20);
    const std::string va = prefix.substr(0, 4) + "a" + std::to_string(pid % 100000);
    const std::string vb = prefix.substr(0, 4) + "b" + std::to_string(pid % 100000);
    const std::string script =
        "set -e\n"
        "ip netns add " + a_ + "\n"
        "ip netns add " + b_ + "\n"
        "ip link add " + va + " netns " + a_ + " type veth peer name " + vb + " netns " + b_ + "\n"
        "ip -n " + a_ + " addr add " + subnet_ + ".1/24 broadcast " + subnet_ + ".255 dev " + va + "\n"
        "ip -n " + b_ + " addr add " + subnet_ + ".2/24 broadcast " + subnet_ + ".255 dev " + vb + "\n"
        "ip -n " + a_ + " link set lo up\n"
        "ip -n " + b_ + " link set lo up\n"
        "ip -n " + a_ + " link set " + va + " up\n"
        "ip -n " + b_ + " link set " + vb + " up\n";
    int status = 0;
    error_ = RunCommand("( " + script + " ) 2>&1", &status);
    ok_ = status == 0;
    if (!ok_) Remove();
  }
  ~NamespacePair() { Remove(); }
  NamespacePair(const NamespacePair&) = delete;
  NamespacePair& operator=(const NamespacePair&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  std::string Exec(const std::string& ns) const { return "ip netns exec " + ns + " "; }
  const std::string& A() const { return a_; }
  const std::string& B() const { return b_; }
  std::string Broadcast() const { return subnet_ + ".255"; }

private:
  void Remove() { RunCommand("ip netns del " + a_ + " 2>/dev/null; ip netns del " + b_ + " 2>/dev/null"); }
  std::string a_, b_, subnet_, error_;
  bool ok_ = false;
};

}  // namespace testing_support
