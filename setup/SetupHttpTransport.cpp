/*
 * Maps a setup request onto one HTTP client call and reduces the outcome to a success flag, a
 * status and the raw headers.
 */
#include "setup/SetupHttpTransport.h"

#include "platform/HttpClient.h"

SetupHttpReply CSetupHttpTransport::Get(const SetupHttpRequest& request) {
    HttpOptions options;
    options.nReceiveTimeoutMs = static_cast<int>(request.receiveTimeout.count());
    options.bKeepAlive = false;
    // Zero leaves the client's own header limit in place.
    if (request.maxHeaderBytes) options.nMaxHeaderBytes = request.maxHeaderBytes;
    // The body is never read; a long one must not hold the reply up.
    options.nMaxBodyBytes = 64 * 1024;
    CHttpClient client(options);
    HttpCredentials creds{request.user, request.password};
    HttpResponse response;
    HttpError e = client.Get(request.host, request.port, request.object, response, &creds);
    SetupHttpReply reply;
    // Hitting the body cap still counts as success, since the answer is in the headers.
    reply.ok = (e == HttpError::None || e == HttpError::BodyTooLarge) && response.bHeadersComplete;
    reply.status = response.nStatus;
    if (reply.ok) reply.rawHeaders = std::move(response.strHeaders);
    return reply;
}
