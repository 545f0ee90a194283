// The collaboration relay's wire format and what a client accepts from it.
// A frame is a 1-byte tag, a signed 32-bit little-endian payload length n and
// n payload bytes. Tag 190 greets the relay with the user's name, tag 191
// carries one script command; both payloads are UTF-8 text ended by a NUL
// that n counts. The decoder never trusts a length: a frame of 191 whose
// length is not within 1..kvRelayMaxPayload is malformed, and the client
// drops the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr unsigned char kvRelayHello = 190;
constexpr unsigned char kvRelayCommand = 191;
constexpr int32_t kvRelayMaxPayload = 1 << 20;
// Seconds a frame may stay incomplete before the stream is given up: the
// relay writes whole frames, so a frame cut short means a broken relay.
constexpr int kvRelayFrameWait = 10;

// The relay's TCP port: 3000. Tests may point the client at a relay of
// their own on another port.
extern int kvRelayPort;

// The frame of a tag and a UTF-8 text (its NUL added).
std::string kvEncodeFrame(unsigned char tag, const std::string &text);

// Reads frames from bytes as they arrive.
class kvRelayDecoder {
 public:
  enum Result {
    kvNeedMore,   // no whole item in the buffer yet
    kvCommand,    // a 191 frame: its text (up to its first NUL) in *command
    kvSkipped,    // a tag other than 191: its one byte was consumed
    kvMalformed,  // a length outside 1..kvRelayMaxPayload: the stream is unusable
  };
  void Feed(const char *data, size_t size) { buffer_.append(data, size); }
  Result Next(std::string *command);
  size_t Pending() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  size_t start_ = 0;
};

// True when the text is one of the journal's shared commands, exactly:
// "(إعادة)", "(إلغاء)", "(هندسي a b c d)", "(حذف a ...)" with one id or more,
// "(حذف_مقبض a b)", with decimal integers and single blanks as the journal
// writes them (blanks at either end allowed).
bool kvIsJournalCommand(const std::wstring &text);

// True when a peer's command, as UTF-8, may be evaluated: a journal command,
// or the user-attach or user-update command, exactly: "(ربط_مستخدم "name" a
// b c d)" and "(تحديث_مستخدم a b)", with decimal integers and single blanks
// (blanks at either end allowed), the name a string of 1 to 255 bytes of
// UTF-8 without control characters whose only escapes are \" and \\. Peers
// announce and update the collaboration users with these; like the journal's
// commands they reach no other primitive: nothing else a peer sends is
// evaluated. The text is read as bytes, never copied or decoded whole: a
// long foreign text costs little to refuse.
bool kvIsPeerCommand(const std::string &text);

// Characters of a refused command shown on the console.
constexpr size_t kvRefusedShown = 80;

// The console detail of a refused command: its first kvRefusedShown
// characters (an ellipsis when it has more), then its length in bytes, as
// " (n bytes)" with the unit in the interface language (text 1119). Bytes that
// are not UTF-8 and control characters show as U+FFFD, so the note stays one
// short line however long or strange the command.
std::wstring kvRefusedCommandDetail(const std::string &text);
