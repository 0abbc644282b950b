/*
 * Computes a certificate's fingerprint in the form SDP uses and compares it with the one the
 * peer's description announced. The PEM text is parsed and hashed with the algorithm named in the
 * description, so both values come from the same digest. Failures come back as text.
 */
#include "call/rtc/dtls_fingerprint.h"

#include "util/ascii.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace rtc {

util::Expected<std::string, std::string> certificate_fingerprint(std::string_view pem, std::string_view algorithm)
{
    // SDP writes "sha-256"; OpenSSL knows it as "SHA256".
    std::string name;
    for (char c : algorithm) {
        if (c != '-')
            name += c;
    }
    EVP_MD const* digest = EVP_get_digestbyname(name.c_str());
    if (!digest)
        return util::unexpected("unknown fingerprint algorithm " + std::string(algorithm));
    // The BIO reads the PEM bytes in place, without a copy, so they must stay alive until parsing
    // is done. The explicit length means no terminating null is needed.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    if (!bio)
        return util::unexpected(std::string("out of memory"));
    std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), X509_free);
    if (!cert)
        return util::unexpected(std::string("unreadable certificate"));
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(cert.get(), digest, md, &length) != 1)
        return util::unexpected(std::string("digest failed"));
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Each byte becomes two hex digits, high half first: 0xA7 gives "A7". A 32-byte SHA-256 digest
    // yields 95 characters with its 31 colons.
    for (unsigned i = 0; i < length; ++i) {
        if (i)
            out += ':';
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

// An empty result means the certificate matches; any other text is the reason it doesn't. A
// missing fingerprint or certificate counts as a mismatch.
std::string fingerprint_mismatch(std::string_view pem, std::optional<Fingerprint> const& expected)
{
    if (!expected)
        return "the peer's description has no fingerprint";
    if (pem.empty())
        return "the peer showed no certificate";
    auto actual = certificate_fingerprint(pem, expected->algorithm);
    if (!actual)
        return "peer certificate: " + actual.error();
    // Letter case carries no meaning in hex digits, so a description written in lower case still
    // matches the upper-case text computed here.
    if (!util::equals_ignoring_ascii_case(*actual, expected->value))
        return "the peer's certificate does not match its fingerprint";
    return {};
}

}
