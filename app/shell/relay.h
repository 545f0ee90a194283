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
// writes them (blanks at either end allowed). Nothing else that a peer sends
// is evaluated: a relay command can then never reach another primitive.
bool kvIsJournalCommand(const std::wstring &text);
