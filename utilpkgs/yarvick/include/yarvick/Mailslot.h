// Mailslot components: one-way messages between programs through mailslots, on this computer
// or across the domain.
//
//   TMailslotServer   owns a mailslot and polls it on a worker thread; OnNewMessage fires in
//                     the main thread (through Synchronize) when the number of waiting
//                     messages changed, and again at once, without waiting for the interval,
//                     while a handler that read messages left some waiting.
//   TMailslotClient   writes messages to the mailslots of a name (this computer, the domain or
//                     a named computer).
//   TMailslotTerminal one server and one client as a two-way station: every message carries an
//                     8-byte header (sender id, sequence number, little-endian) and duplicates
//                     are dropped.
//
// The main thread must run CheckSynchronize (the message loop does) for OnNewMessage to fire.
// Components are destroyed on the main thread: the destructor stops the polling thread and
// runs the main-thread calls it is waiting for while it does.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/TypInfo.h>
#include <net/Mailslot.h>
#include <rtl/Threads.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

class TMemoryStream;
class TMailslotServer;

RTL_DECLARE_EXCEPTION(EMailslotServerError, Exception)
RTL_DECLARE_EXCEPTION(EMailslotClientError, Exception)

enum TReceiverType { rcLocalComputer, rcPrimaryDomain, rcDomainOrComputer };
ENUM_TYPE_INFO(TReceiverType, rcLocalComputer, rcPrimaryDomain, rcDomainOrComputer)
ENUM_TYPE_INFO(TThreadPriority, tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical)

// The 256-entry table of the reflected CRC-32 polynomial 0xEDB88320.
extern const std::uint32_t* const CRCtable;
// CRC-32 of a block: start 0xFFFFFFFF, final inversion.
std::uint32_t MemCRC(const void* data, std::size_t size);

// The polling thread of a server. Instead of the counted Suspend/Resume it waits on an event:
// UpdateThread switches polling on and off, and Stop ends the thread at once, so that
// destroying a server cannot deadlock with a pending main-thread call.
class TMailslotThread : public TThread {
public:
  TMailslotThread(TMailslotServer* server, DWORD interval);
  ~TMailslotThread() override;
  void SetInterval(DWORD interval);
  void SetPolling(bool polling);
  bool GetPolling() const;
  // Terminates the thread and waits for it (on the main thread, running the main-thread calls
  // it may be waiting for).
  void Stop();
  // The message count last seen; ReadMessage lowers it by one.
  Integer LastCount = 0;

protected:
  void Execute() override;

private:
  void Poll();
  TMailslotServer* server_;
  std::atomic<DWORD> interval_;
  std::atomic<bool> polling_{false};
  // Set when the last notification read messages and left others waiting: the next poll
  // comes at once and notifies even if the count did not change.
  std::atomic<bool> moreWaiting_{false};
  // Wakes the thread's wait early: a change of the interval or of the polling state, or Stop.
  struct Wake;
  Wake* wake_;
};

class TMailslotServer : public TComponent {
  DECLARE_CLASS(TMailslotServer, TComponent)
public:
  // Opens "\\.\mailslot\" + MailslotName (not at design time) and starts the polling thread;
  // raises EMailslotServerError when the mailslot cannot be created.
  explicit TMailslotServer(TComponent* owner);
  // The same with another first name, so that no mailslot of the default name is taken.
  TMailslotServer(TComponent* owner, const std::string& mailslotName);
  ~TMailslotServer() override;

  const std::string& GetMailslotName() const { return mailslotName_; }
  void SetMailslotName(const std::string& v);
  Integer GetMaxMessageSize() const { return maxMessageSize_; }
  void SetMaxMessageSize(Integer v);
  bool GetInheritHandle() const { return inheritHandle_; }
  void SetInheritHandle(bool v);
  Integer GetReadTimeOut() const { return readTimeOut_; }
  void SetReadTimeOut(Integer v);
  HANDLE GetHandle() const { return handle_; }
  long long GetHandleValue() const { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(handle_)); }
  bool GetMessagePolling() const { return messagePolling_; }
  void SetMessagePolling(bool v);
  TThreadPriority GetThreadPriority() const { return threadPriority_; }
  void SetThreadPriority(TThreadPriority v);
  Integer GetInterval() const { return interval_; }
  void SetInterval(Integer v);
  TNotifyEvent GetOnNewMessage() const { return onNewMessage_; }
  void SetOnNewMessage(TNotifyEvent v);

  // The mailslot's creation time, through the handle (zero without a mailslot).
  FILETIME GetCreationTime() const;
  void SetCreationTime(const FILETIME& v);
  // Messages waiting and the size of the next one; 0 without a mailslot.
  Integer GetNumberMessages() const;
  Integer GetMessageSize() const;
  // Reads one message into buffer (count bytes of room); returns its size.
  Integer ReadMessage(void* buffer, Integer count);
  void NewMessage();

  void CreateSlot();
  void FreeSlot();
  // Polling runs when Interval is not 0, MessagePolling is on, OnNewMessage is assigned and
  // the component is not being designed.
  void UpdateThread();
  TMailslotThread* GetThread() const { return thread_; }

private:
  void Start();
  bool Designing() const { return GetComponentState().Contains(csDesigning); }

  std::string mailslotName_;
  Integer maxMessageSize_ = 0;
  bool inheritHandle_ = false;
  Integer readTimeOut_ = -1;
  HANDLE handle_ = nullptr;
  bool messagePolling_ = true;
  TThreadPriority threadPriority_ = tpNormal;
  Integer interval_ = 1000;
  TNotifyEvent onNewMessage_;
  TMailslotThread* thread_ = nullptr;
};

class TMailslotClient : public TComponent {
  DECLARE_CLASS(TMailslotClient, TComponent)
public:
  explicit TMailslotClient(TComponent* owner);
  ~TMailslotClient() override;

  const std::string& GetMailslotName() const { return mailslotName_; }
  void SetMailslotName(const std::string& v);
  const std::string& GetReceiverName() const { return receiverName_; }
  void SetReceiverName(const std::string& v);
  TReceiverType GetReceiver() const { return receiver_; }
  void SetReceiver(TReceiverType v);
  HANDLE GetHandle() const { return handle_; }
  long long GetHandleValue() const { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(handle_)); }

  // The mailslot name the client writes to.
  std::string TargetName() const;
  void Connect();
  void Disconnect();
  // Connects when needed, writes one message and returns the bytes written.
  Integer WriteMessage(const void* buffer, Integer count);

private:
  std::string mailslotName_ = "mailbox";
  std::string receiverName_;
  TReceiverType receiver_ = rcPrimaryDomain;
  HANDLE handle_ = nullptr;
};

using TNewMessageEvent = TEvent<void(TObject* Sender, Integer SenderId, Word MsgSize)>;

// A known sender: its id and the highest sequence number received from it.
struct TSenderRecord {
  std::uint32_t SenderId;
  std::uint32_t Sequence;
};

class TMailslotTerminal : public TComponent {
  DECLARE_CLASS(TMailslotTerminal, TComponent)
public:
  explicit TMailslotTerminal(TComponent* owner);
  // The same with another first name, so that no mailslot of the default name is taken.
  TMailslotTerminal(TComponent* owner, const std::string& mailslotName);
  ~TMailslotTerminal() override;

  Integer GetInterval() const { return interval_; }
  void SetInterval(Integer v);
  const std::string& GetMailslotName() const { return mailslotName_; }
  void SetMailslotName(const std::string& v);
  TReceiverType GetReceiver() const { return client_->GetReceiver(); }
  void SetReceiver(TReceiverType v) { client_->SetReceiver(v); }
  const std::string& GetReceiverName() const { return client_->GetReceiverName(); }
  void SetReceiverName(const std::string& v) { client_->SetReceiverName(v); }
  TNewMessageEvent OnNewMessage;

  // Sends count bytes of buffer behind the 8-byte header.
  void WriteMessage(const void* buffer, Integer count);

  // The last message received; when OnNewMessage fires its position is just after the header.
  TMemoryStream* ReceiveStream = nullptr;
  TMailslotServer* GetServer() const { return server_; }
  TMailslotClient* GetClient() const { return client_; }
  std::uint32_t GetSenderId() const { return senderId_; }
  std::uint32_t GetSequence() const { return sequence_; }
  // Known senders, newest first; at most MaxSenders are kept (the longest unheard goes).
  const std::deque<TSenderRecord>& GetSenders() const { return senders_; }
  static constexpr size_t MaxSenders = 256;
  // The most messages one notification takes from the mailslot; the rest wait for the next,
  // which the server's thread brings at once, so that the main thread paints and takes input
  // between batches while a flood comes in.
  static constexpr Integer MaxMessagesPerTurn = 256;

  // The sender id of this process: MemCRC over the process id (4 bytes), the user name
  // (32-byte field) and the computer name (16-byte field).
  static std::uint32_t ComputeSenderId();

private:
  void ServerNewMessage(TObject* sender);

  Integer interval_ = 250;
  std::string mailslotName_ = "Terminal";
  TMailslotServer* server_ = nullptr;
  TMailslotClient* client_ = nullptr;
  TMemoryStream* sendStream_ = nullptr;
  std::deque<TSenderRecord> senders_;
  std::uint32_t senderId_ = 0;
  std::uint32_t sequence_ = 0;
};
