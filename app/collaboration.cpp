// The collaboration client of the main window: Connect greets the relay with
// the local user's name, every 191 frame the relay sends is evaluated as a
// script command when it is one of the journal's shared commands or a user's
// announcement, and the core's shared edits leave through kvSendRemoteCommand.
// The wire format and the accepted commands are app/shell/relay.*.
#include <wx/msgdlg.h>
#include <wx/socket.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/console.h"
#include "app/shell/relay.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/settings.h"
#include "model/transaction.h"
#include "model/user.h"
#include "reports/prompt_page.h"

namespace {

constexpr int kSocketId = 1023;
kvRelayDecoder decoder;
// Milliseconds of frame handling before the interface gets its turn.
constexpr long kRelaySlice = 50;
// Frames read and not yet handled wait for a later turn.
bool framesWaiting = false;
// Refused commands noted one by one in a turn; the others of the turn are
// counted on one line (laying out a console line costs the toolkit far more
// than refusing the command).
constexpr int kRefusedNoted = 10;

// Gives up a frame that stays incomplete: without it a relay that stops in
// the middle of a frame would leave the client waiting for ever, and the
// next frame's bytes would be read as the rest of this one.
class PartialFrameTimer : public wxTimer {
 public:
  void Notify() override {
    if (kvDesk *desk = kvGetDesk())
      if (decoder.Pending() > 0) desk->DropRelayConnection(1116);
  }
};
PartialFrameTimer *partialFrame = nullptr;

// Writes all bytes with the wait-all flag; false on an error or a short write.
bool writeFrame(wxSocketClient *socket, const std::string &frame) {
  if (!socket || !socket->IsConnected()) return false;
  socket->SetFlags(wxSOCKET_WAITALL);
  socket->Write(frame.data(), static_cast<wxUint32>(frame.size()));
  return !socket->Error() && socket->LastWriteCount() == frame.size();
}

}  // namespace

void kvDesk::BindCollaboration() {
  relaySocket = new wxSocketClient();
  relaySocket->SetEventHandler(*this, kSocketId);
  relaySocket->SetNotify(wxSOCKET_CONNECTION_FLAG | wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
  relaySocket->Notify(true);
  relaySocket->SetTimeout(10);
  partialFrame = new PartialFrameTimer();
  Bind(wxEVT_MENU, &kvDesk::OnConnect, this, 1021);
  Bind(wxEVT_MENU, &kvDesk::OnDisconnect, this, 1022);
  Bind(wxEVT_SOCKET, &kvDesk::OnSocket, this, kSocketId);
  Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent &event) {
    event.Skip();
    if (event.GetEventObject() == this && relaySocket) {
      relaySocket->Notify(false);
      relaySocket->Destroy();
      relaySocket = nullptr;
      delete partialFrame;
      partialFrame = nullptr;
    }
  });
}

void kvDesk::ShowConnectionState(bool connected) {
  if (wxMenuBar *menus = GetMenuBar())
    for (int id : {5002, 5000, 5003, 1021, 1024, 1022})
      if (menus->FindItem(id)) menus->Enable(id, id == 1022 ? connected : !connected);
  if (promptPage) promptPage->Enable(!connected);
}

void kvDesk::OnConnect(wxCommandEvent &) {
  Document *d = vlVelor;
  if (!d || !relaySocket) return;
  const User *user = d->currentUser;
  const bool named = user && user->name[0];
  bool connected = false;
  if (named) {
    wxIPV4address address;
    address.Hostname(wxString::FromUTF8(vlDefaultServerIP));
    address.Service(static_cast<unsigned short>(kvRelayPort));
    relaySocket->Connect(address, false);
    connected = relaySocket->WaitOnConnect(10) && relaySocket->IsConnected();
  }
  if (!connected) {
    relaySocket->Close();
    ShowConnectionState(false);
    kvShowStatus(29, "");
    return;
  }
  // A connection starts from an empty document; a document with edits is
  // saved first, and when that save does not happen nothing is discarded.
  // The reset makes a new current user ("-"): the local user's name is kept
  // across it, so the relay is greeted with the name and not the default.
  // A document without edits is already where a connection starts.
  const std::string name = user->name;
  if (d->transactions && d->transactions->count) {
    if (!SaveDocument()) {
      relaySocket->Close();
      ShowConnectionState(false);
      return;
    }
    ResetToNew();
    if (vlVelor && vlVelor->currentUser) vlRenameUser(vlVelor, vlVelor->currentUser, name.c_str());
  }
  decoder = kvRelayDecoder();
  framesWaiting = false;
  if (!writeFrame(relaySocket, kvEncodeFrame(kvRelayHello, vlVelor->currentUser->name))) kvShowStatus(29, "");
  // The connection event may have come while the save dialog ran, before
  // the reset cleared the flag: the state is set after the reset.
  if (relaySocket->IsConnected()) {
    vlVelor->connected = 1;
    ShowConnectionState(true);
  }
}

void kvDesk::DropRelayConnection(int text) {
  if (relaySocket) relaySocket->Close();
  decoder = kvRelayDecoder();
  framesWaiting = false;
  if (partialFrame) partialFrame->Stop();
  if (vlVelor) vlVelor->connected = 0;
  ShowConnectionState(false);
  kvShowStatus(text, "");
}

void kvDesk::OnDisconnect(wxCommandEvent &) {
  if (relaySocket) relaySocket->Close();
  decoder = kvRelayDecoder();
  framesWaiting = false;
  if (partialFrame) partialFrame->Stop();
  wxCommandEvent none;
  OnNew(none);
  if (vlVelor) vlVelor->connected = 0;
  ShowConnectionState(false);
}

void kvDesk::OnSocket(wxSocketEvent &event) {
  switch (event.GetSocketEvent()) {
    case wxSOCKET_CONNECTION:
      if (vlVelor) vlVelor->connected = 1;
      ShowConnectionState(true);
      break;
    case wxSOCKET_LOST: {
      wxCommandEvent none;
      OnDisconnect(none);
      break;
    }
    case wxSOCKET_INPUT: {
      // Up to 64 KB an event: a peer's large frames take few events.
      static char bytes[1 << 16];
      relaySocket->SetFlags(wxSOCKET_NOWAIT);
      relaySocket->Read(bytes, sizeof bytes);
      decoder.Feed(bytes, relaySocket->LastReadCount());
      if (!framesWaiting) HandleRelayFrames();
      break;
    }
    default:
      break;
  }
}

void kvDesk::HandleRelayFrames() {
  framesWaiting = false;
  if (!relaySocket) return;
  std::string command;
  // The notes of refused commands go to the console together, one append
  // for the whole turn rather than one per frame, the first kRefusedNoted
  // one by one and the rest as their count: a flood of small frames then
  // costs little each. They are written before any accepted command runs,
  // so the transcript keeps the frames' order.
  std::wstring refused;
  long noted = 0, counted = 0;
  auto writeRefused = [&] {
    if (counted) refused += kvConsoleLine(1188, std::to_wstring(counted).c_str());
    if (!refused.empty() && promptPage) promptPage->AppendTranscript(wxString(refused));
    refused.clear();
    noted = counted = 0;
  };
  wxStopWatch turn;
  for (;;) {
    if (turn.Time() >= kRelaySlice && decoder.Pending() > 0) {
      framesWaiting = true;
      CallAfter([this] {
        if (framesWaiting) HandleRelayFrames();
      });
      break;
    }
    const kvRelayDecoder::Result result = decoder.Next(&command);
    if (result == kvRelayDecoder::kvNeedMore) break;
    if (result == kvRelayDecoder::kvSkipped) continue;
    if (result == kvRelayDecoder::kvMalformed) {
      // A length no frame may have: the stream cannot be followed any
      // further. The local document stays as it is.
      writeRefused();
      DropRelayConnection(1116);
      return;
    }
    if (kvIsPeerCommand(command)) {
      writeRefused();
      kvEvaluateText(command.c_str(), 0);
    } else {
      // Only the shared edits and the users' announcements are taken from
      // a peer: any other script could change settings or run commands on
      // this machine. The note is one short line, however long the command.
      if (noted++ < kRefusedNoted)
        refused += kvConsoleLine(1115, kvRefusedCommandDetail(command).c_str());
      else
        counted++;
    }
    if (!vlVelor || !relaySocket || !relaySocket->IsConnected()) break;
  }
  writeRefused();
  // The rest of a frame has kvRelayFrameWait seconds from this input on;
  // frames waiting for their turn are whole.
  if (partialFrame) {
    if (!framesWaiting && relaySocket && relaySocket->IsConnected() && decoder.Pending() > 0)
      partialFrame->StartOnce(kvRelayFrameWait * 1000);
    else
      partialFrame->Stop();
  }
}

bool kvDesk::SendRemoteCommand(const wxString &text) {
  if (!relaySocket || !relaySocket->IsConnected()) return false;
  wxString stripped = text;
  stripped.Trim(true).Trim(false);
  const wxScopedCharBuffer bytes = stripped.utf8_str();
  if (!writeFrame(relaySocket, kvEncodeFrame(kvRelayCommand, std::string(bytes.data(), bytes.length())))) {
    wxMessageBox("Unable to write signature.", "Alert !", wxOK, this);
    return false;
  }
  return true;
}
