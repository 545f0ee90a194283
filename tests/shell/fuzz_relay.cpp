// Fuzz target: the relay frame decoder on arbitrary bytes, fed in pieces;
// every accepted command is also checked against the commands a peer may
// send, and a refused one's console note stays short.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/shell/relay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kvRelayDecoder decoder;
  const size_t piece = size ? 1 + data[0] % 16 : 1;
  for (size_t at = 0; at < size; at += piece) {
    decoder.Feed(reinterpret_cast<const char *>(data) + at, size - at < piece ? size - at : piece);
    std::string command;
    for (;;) {
      const kvRelayDecoder::Result r = decoder.Next(&command);
      if (r == kvRelayDecoder::kvNeedMore) break;
      if (r == kvRelayDecoder::kvMalformed) return 0;
      if (r == kvRelayDecoder::kvCommand) {
        if (command.size() > static_cast<size_t>(kvRelayMaxPayload)) __builtin_trap();
        kvIsJournalCommand(std::wstring(command.begin(), command.end()));
        if (!kvIsPeerCommand(command) && kvRefusedCommandDetail(command).size() > 2 * kvRefusedShown)
          __builtin_trap();  // the console note of a refused command stays short
      }
    }
  }
  return 0;
}
