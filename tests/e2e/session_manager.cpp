// A minimal X session manager (XSMP over ICE) for end-to-end tests of logoff:
//
//   session_manager
//
// Listens on local ICE sockets and prints "listening ADDRESS" on its first line; a client
// started with SESSION_MANAGER=ADDRESS connects to it. Commands, one per line on the
// standard input, act on the client that registered last:
//   logoff   SaveYourself(both, shutdown, interact any, not fast), as a logoff sends it
//   die      Die, the order to end
// and each event is printed on a line of its own as it happens:
//   registered
//   interact-request          the client asks to talk to the user (it is let to)
//   restart-hint N            the client's SmRestartStyleHint: 0 if running, 1 anyway,
//                             2 immediately, 3 never
//   save-yourself-done 1|0    the client has saved (1), or wants the shutdown cancelled (0)
//   closed                    the client closed its connection
// The program ends at the end of its input or once the client has closed.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

SmsConn Client = nullptr;
bool ClientClosed = false;
std::vector<IceConn> Connections;

void Say(const char* Event) {
  std::printf("%s\n", Event);
  std::fflush(stdout);
}

Status RegisterClient(SmsConn Connection, SmPointer, char*) {
  char* Id = SmsGenerateClientID(Connection);
  SmsRegisterClientReply(Connection, Id);
  std::free(Id);
  Client = Connection;
  Say("registered");
  return 1;
}

void InteractRequest(SmsConn Connection, SmPointer, int) {
  Say("interact-request");
  SmsInteract(Connection);
}

void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void SaveYourselfPhase2Request(SmsConn Connection, SmPointer) { SmsSaveYourselfPhase2(Connection); }

void SaveYourselfDone(SmsConn, SmPointer, Bool Success) {
  Say(Success ? "save-yourself-done 1" : "save-yourself-done 0");
}

// Ends a client's connection, whether it closed it or it broke.
void Drop(SmsConn Connection, IceConn Ice) {
  if (Connection) SmsCleanUp(Connection);
  IceSetShutdownNegotiation(Ice, False);
  IceCloseConnection(Ice);
  std::erase(Connections, Ice);
  if (Connection && Connection == Client) {
    Client = nullptr;
    ClientClosed = true;
    Say("closed");
  }
}

void CloseConnection(SmsConn Connection, SmPointer, int Count, char** Reasons) {
  SmFreeReasons(Count, Reasons);
  Drop(Connection, SmsGetIceConnection(Connection));
}

void SetProperties(SmsConn, SmPointer, int Count, SmProp** Properties) {
  for (int I = 0; I < Count; ++I) {
    const SmProp& Property = *Properties[I];
    if (std::strcmp(Property.name, SmRestartStyleHint) == 0 && Property.num_vals == 1 && Property.vals[0].length >= 1) {
      std::printf("restart-hint %d\n", *static_cast<unsigned char*>(Property.vals[0].value));
      std::fflush(stdout);
    }
    SmFreeProperty(Properties[I]);
  }
  std::free(Properties);
}

void DeleteProperties(SmsConn, SmPointer, int Count, char** Names) {
  for (int I = 0; I < Count; ++I) std::free(Names[I]);
  std::free(Names);
}

void GetProperties(SmsConn Connection, SmPointer) { SmsReturnProperties(Connection, 0, nullptr); }

Status NewClient(SmsConn, SmPointer, unsigned long* Mask, SmsCallbacks* Callbacks, char**) {
  *Mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
          SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
          SmsGetPropertiesProcMask;
  Callbacks->register_client.callback = RegisterClient;
  Callbacks->interact_request.callback = InteractRequest;
  Callbacks->interact_done.callback = InteractDone;
  Callbacks->save_yourself_request.callback = SaveYourselfRequest;
  Callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
  Callbacks->save_yourself_done.callback = SaveYourselfDone;
  Callbacks->close_connection.callback = CloseConnection;
  Callbacks->set_properties.callback = SetProperties;
  Callbacks->delete_properties.callback = DeleteProperties;
  Callbacks->get_properties.callback = GetProperties;
  return 1;
}

// The test's clients run on this machine under the same user: no authentication.
Bool AcceptAnyHost(char*) { return True; }

}  // namespace

int main() {
  char Error[256] = "";
  if (!SmsInitialize("lorvanta-test", "1.0", NewClient, nullptr, AcceptAnyHost, sizeof Error, Error)) {
    std::fprintf(stderr, "SmsInitialize: %s\n", Error);
    return 1;
  }
  int ListenCount = 0;
  IceListenObj* Listeners = nullptr;
  if (!IceListenForConnections(&ListenCount, &Listeners, sizeof Error, Error)) {
    std::fprintf(stderr, "IceListenForConnections: %s\n", Error);
    return 1;
  }
  std::string Address;
  for (int I = 0; I < ListenCount; ++I) {
    IceSetHostBasedAuthProc(Listeners[I], AcceptAnyHost);
    char* Id = IceGetListenConnectionString(Listeners[I]);
    if (std::strncmp(Id, "local/", 6) == 0 || std::strncmp(Id, "unix/", 5) == 0) {
      if (!Address.empty()) Address += ',';
      Address += Id;
    }
    std::free(Id);
  }
  std::printf("listening %s\n", Address.c_str());
  std::fflush(stdout);

  std::string Line;
  while (!ClientClosed) {
    std::vector<pollfd> Watched{{0, POLLIN, 0}};
    for (int I = 0; I < ListenCount; ++I) Watched.push_back({IceGetListenConnectionNumber(Listeners[I]), POLLIN, 0});
    for (IceConn Connection : Connections) Watched.push_back({IceConnectionNumber(Connection), POLLIN, 0});
    if (::poll(Watched.data(), Watched.size(), -1) < 0) return 1;

    if (Watched[0].revents) {
      if (!std::getline(std::cin, Line)) break;
      if (Line == "logoff" && Client) {
        SmsSaveYourself(Client, SmSaveBoth, True, SmInteractStyleAny, False);
      } else if (Line == "die" && Client) {
        SmsDie(Client);
      } else {
        std::fprintf(stderr, "unknown command or no client: %s\n", Line.c_str());
      }
    }
    for (int I = 0; I < ListenCount; ++I) {
      if (!Watched[1 + I].revents) continue;
      IceAcceptStatus Accepted;
      if (IceConn Connection = IceAcceptConnection(Listeners[I], &Accepted)) Connections.push_back(Connection);
    }
    // Processing may drop connections, so the ready ones are taken first.
    std::vector<IceConn> Ready;
    for (std::size_t I = 0; I < Connections.size(); ++I) {
      if (Watched[1 + static_cast<std::size_t>(ListenCount) + I].revents) Ready.push_back(Connections[I]);
    }
    for (IceConn Connection : Ready) {
      if (IceProcessMessages(Connection, nullptr, nullptr) == IceProcessMessagesIOError) {
        Drop(Client && SmsGetIceConnection(Client) == Connection ? Client : nullptr, Connection);
      }
    }
  }
  IceFreeListenObjs(ListenCount, Listeners);
  return 0;
}
