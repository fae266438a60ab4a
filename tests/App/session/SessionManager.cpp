// A session manager of the tests' own (XSMP over ICE, through libSM), for one client: the program a
// process test starts with SESSION_MANAGER set to what this one prints first. It tells on standard output,
// a line each, what the client does ("registered", "interact-request", "interact-done", "save-done 1",
// "closed", "broken"), and takes its orders on standard input: "save None|Errors|Any" asks the client to
// save as a logout does (shutdown, both global and local), with that interaction style; once the client
// says its save is done, the session ends (Die). It ends when the client's connection closes or breaks.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

SmsConn client = nullptr;
IceConn clientIce = nullptr;
bool ended = false;

void tell(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Status registerClient(SmsConn connection, SmPointer, char* previousId) {
    char* id = previousId != nullptr ? previousId : SmsGenerateClientID(connection);
    SmsRegisterClientReply(connection, id);
    if (id != previousId)
        std::free(id);
    tell("registered");
    return 1;
}

void interactRequest(SmsConn connection, SmPointer, int) {
    tell("interact-request");
    SmsInteract(connection);
}

void interactDone(SmsConn, SmPointer, Bool) { tell("interact-done"); }

void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void saveYourselfPhase2Request(SmsConn connection, SmPointer) { SmsSaveYourselfPhase2(connection); }

void saveYourselfDone(SmsConn connection, SmPointer, Bool success) {
    tell(success ? "save-done 1" : "save-done 0");
    SmsDie(connection);
}

void closeConnection(SmsConn connection, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    tell("closed");
    IceConn ice = SmsGetIceConnection(connection);
    SmsCleanUp(connection);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    client = nullptr;
    clientIce = nullptr;
    ended = true;
}

void setProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}
void deleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}
void getProperties(SmsConn connection, SmPointer) { SmsReturnProperties(connection, 0, nullptr); }

Status newClient(SmsConn connection, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    client = connection;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

// Any client of this user may connect: the test's program is the only one told where.
Bool anyHost(char*) {
    return True;
}

// A broken connection is told, not ended on.
void brokenConnection(IceConn) {
    tell("broken");
    ended = true;
}

int styleNamed(const std::string& name) {
    if (name == "Any")
        return SmInteractStyleAny;
    if (name == "Errors")
        return SmInteractStyleErrors;
    return SmInteractStyleNone;
}

} // namespace

int main() {
    char error[256] = {};
    if (!SmsInitialize("Quorvantell-tests", "1.0", newClient, nullptr, anyHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    IceSetIOErrorHandler(brokenConnection);
    int listenCount = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < listenCount; ++i)
        IceSetHostBasedAuthProc(listeners[i], anyHost);
    char* ids = IceComposeNetworkIdList(listenCount, listeners);
    std::printf("SESSION_MANAGER %s\n", ids);
    std::fflush(stdout);
    std::free(ids);

    std::string input;
    while (!ended) {
        std::vector<pollfd> watched{{STDIN_FILENO, POLLIN, 0}};
        for (int i = 0; i < listenCount; ++i)
            watched.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        if (clientIce != nullptr)
            watched.push_back({IceConnectionNumber(clientIce), POLLIN, 0});
        if (poll(watched.data(), watched.size(), 1000) < 0)
            return 1;
        if (watched[0].revents & (POLLIN | POLLHUP)) {
            char chunk[128];
            const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
            if (got <= 0)
                return 0;
            input.append(chunk, size_t(got));
            for (size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
                const std::string order = input.substr(0, end);
                if (order.rfind("save ", 0) == 0 && client != nullptr)
                    SmsSaveYourself(client, SmSaveBoth, True, styleNamed(order.substr(5)), False);
            }
        }
        for (int i = 0; i < listenCount; ++i)
            if (watched[size_t(i) + 1].revents & POLLIN) {
                IceAcceptStatus status;
                IceConn accepted = IceAcceptConnection(listeners[i], &status);
                if (accepted != nullptr && clientIce == nullptr)
                    clientIce = accepted;
            }
        if (clientIce != nullptr && watched.size() > size_t(listenCount) + 1 &&
            (watched.back().revents & (POLLIN | POLLHUP))) {
            if (IceProcessMessages(clientIce, nullptr, nullptr) == IceProcessMessagesIOError && !ended) {
                tell("broken");
                ended = true;
            }
        }
    }
    return 0;
}
