/*
 * Posts a SOAP message and takes in its reply. The constructor completes the MIME header and
 * copies it into the HTTP request, buildRequestBody supplies the envelope text, and readResponse
 * checks the content type, restores line feeds and passes the text to setXML. A refused reply ends
 * in an exception before bodyXML_ is assigned.
 */
#include "transport/SOAPRequest.h"

#include "foundation/log/Log.h"
#include "protocol/messages/soap/SOAPUtils.h"
#include "transport/TransportSettings.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/NetworkOperationException.h"

namespace vorn {

namespace {

// Full message texts may carry key material: only on request, and never in
// a release build.
bool dumping() {
#ifdef NDEBUG
    return false;
#else
    return TransportSettings::get()->soapDump && Log::isDebugable();
#endif
}

// An absent header is accepted. Parameters after the first semicolon and outer spaces or tabs are
// dropped, and case is ignored: " Text/XML ; charset=utf-8" is compared as "Text/XML" and
// accepted, while "text/html" is refused.
bool isAcceptedContentType(const std::optional<std::string>& header) {
    if (!header) {
        return true;
    }
    std::string_view media(*header);
    media = media.substr(0, media.find(';'));
    const std::size_t first = media.find_first_not_of(" \t");
    const std::size_t last = media.find_last_not_of(" \t");
    media = first == std::string_view::npos ? std::string_view() : media.substr(first, last - first + 1);
    return AsciiCase::equalsIgnoreCase(media, "application/soap+xml") ||
           AsciiCase::equalsIgnoreCase(media, "text/xml") || AsciiCase::equalsIgnoreCase(media, "application/xml");
}

// Every backslash-n pair becomes a line feed, in one pass (a line feed never
// forms a new pair).
std::string withLineFeeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound check keeps a backslash at the very end as it is. For the four characters a,
        // backslash, n, b the result is a, line feed, b.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Drops the prefix, so "soapenv:Envelope" and "Envelope" both give "Envelope", whichever prefix
// the server chose.
std::string_view localName(std::string_view tag) {
    const std::size_t colon = tag.find(':');
    return colon == std::string_view::npos ? tag : tag.substr(colon + 1);
}

}  // namespace

SOAPRequest::SOAPRequest(SOAPMessage message) : message_(std::move(message)) {
    setPost(true);
    if (!message_.getSmHeader()) {
        message_.setSmHeader(std::make_shared<SOAPMessageHeader>());
    }
    // The header the message states; on the wire the transport writes the
    // one Content-Length, of the same byte length.
    message_.getSmHeader()->addMimeHeader("content-length", std::to_string(getRequestMessage().size()));
    // Runs after content-length is added, since it copies the headers present at this moment into
    // the request.
    handleMessageHeader(*message_.getSmHeader());
}

std::string SOAPRequest::getRequestMessage() const {
    return message_.envelopeText();
}

void SOAPRequest::handleMessageHeader(const SOAPMessageHeader& header) {
    if (header.getContentType()) {
        setContentType(*header.getContentType());
    }
    for (const auto& [name, value] : header.getMimeExtraHeader()) {
        addRequestHeader(name, value);
    }
}

std::string SOAPRequest::buildRequestBody() {
    std::string text = getRequestMessage();
    if (dumping()) {
        Log::d("SOAPService", "***\n\n>>> " + text + "\n");
    }
    return text;
}

void SOAPRequest::readResponse(const HttpReply& reply) {
    const std::optional<std::string> contentType = reply.header("Content-Type");
    if (!isAcceptedContentType(contentType)) {
        // The dereference holds because an absent content type was accepted above.
        throw NetworkOperationException("reply content type refused: " + *contentType);
    }
    const std::string text = withLineFeeds(reply.body);
    if (dumping()) {
        Log::d("SOAPService", "***\n\n <<< " + text + "\n");
    }
    setXML(text);
}

void SOAPRequest::setXML(std::string_view xml) {
    // The error texts name the fault, never the reply's content.
    SOAPReadResult read = SOAPUtils::read(xml);
    if (!read) {
        throw NetworkOperationException("reply refused: " + std::string(read.reason()));
    }
    if (read.root->isTextElement() || localName(read.root->getTagName()) != "Envelope") {
        throw NetworkOperationException(std::string("reply refused: root is no envelope"));
    }
    // Assigned after both checks, so a refused text leaves the earlier root, or none, in place.
    bodyXML_ = std::move(read.root);
}

}  // namespace vorn
