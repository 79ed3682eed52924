#include "testcerts.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace tlstest {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* x) const { X509_free(x); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

KeyPtr newKey()
{
    KeyPtr k(EVP_EC_gen("P-256"));
    if (!k)
        throw std::runtime_error("EC key");
    return k;
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext)
        throw std::runtime_error("extension " + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

bool isAddress(const std::string& name)
{
    return name.find_first_not_of("0123456789.") == std::string::npos || name.find(':') != std::string::npos;
}

// A certificate for key, signed by signer under issuer's name (itself when null).
CertPtr make(EVP_PKEY* key, const std::string& cn, const std::vector<std::string>& names, bool authority,
             X509* issuer, EVP_PKEY* signer, int fromDays, int toDays)
{
    CertPtr x(X509_new());
    X509_set_version(x.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(x.get()), long(fromDays) * 86400);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), long(toDays) * 86400);
    X509_set_pubkey(x.get(), key);
    X509_NAME* subject = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.c_str()),
                               -1, -1, 0);
    X509_set_issuer_name(x.get(), issuer ? X509_get_subject_name(issuer) : subject);
    X509* signedBy = issuer ? issuer : x.get();
    if (authority) {
        addExtension(x.get(), signedBy, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(x.get(), signedBy, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(x.get(), signedBy, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(x.get(), signedBy, NID_ext_key_usage, "serverAuth");
    }
    addExtension(x.get(), signedBy, NID_subject_key_identifier, "hash");
    if (!names.empty()) {
        std::string san;
        for (const auto& n : names) {
            if (!san.empty())
                san += ',';
            san += isAddress(n) ? "IP:" : "DNS:";
            san += n;
        }
        addExtension(x.get(), signedBy, NID_subject_alt_name, san);
    }
    if (X509_sign(x.get(), signer, EVP_sha256()) == 0)
        throw std::runtime_error("signature");
    return x;
}

std::string pem(X509* x)
{
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, x);
    char* data = nullptr;
    long n = BIO_get_mem_data(b, &data);
    std::string out(data, std::size_t(n));
    BIO_free(b);
    return out;
}

std::string pem(EVP_PKEY* k)
{
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long n = BIO_get_mem_data(b, &data);
    std::string out(data, std::size_t(n));
    BIO_free(b);
    return out;
}

} // namespace

struct Authority::Key {
    KeyPtr key;
    CertPtr cert;
};

Authority::Authority(const std::string& name) : key_(std::make_unique<Key>())
{
    key_->key = newKey();
    key_->cert = make(key_->key.get(), name, {}, true, nullptr, key_->key.get(), -1, 3650);
}

Authority::~Authority() = default;

Pem Authority::issue(const std::vector<std::string>& names, int fromDays, int toDays) const
{
    KeyPtr k = newKey();
    CertPtr c = make(k.get(), names.empty() ? "zep" : names.front(), names, false, key_->cert.get(),
                     key_->key.get(), fromDays, toDays);
    return {pem(c.get()), pem(k.get())};
}

std::string Authority::certificate() const { return pem(key_->cert.get()); }

Pem selfSigned(const std::vector<std::string>& names, int fromDays, int toDays)
{
    KeyPtr k = newKey();
    CertPtr c = make(k.get(), names.empty() ? "zep" : names.front(), names, false, nullptr, k.get(), fromDays, toDays);
    return {pem(c.get()), pem(k.get())};
}

hostlink::Fingerprint fingerprintOf(const std::string& certificatePem)
{
    BIO* b = BIO_new_mem_buf(certificatePem.data(), int(certificatePem.size()));
    CertPtr x(PEM_read_bio_X509(b, nullptr, nullptr, nullptr));
    BIO_free(b);
    hostlink::Fingerprint f{};
    unsigned len = 0;
    if (!x || X509_digest(x.get(), EVP_sha256(), f.data(), &len) != 1)
        throw std::runtime_error("certificate");
    return f;
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

Files write(const Pem& pem, const std::string& folder, const std::string& stem)
{
    Files f{folder + "/" + stem + ".crt", folder + "/" + stem + ".key"};
    writeText(f.certificate, pem.certificate);
    writeText(f.key, pem.key);
    ::chmod(f.key.c_str(), 0600);
    return f;
}

} // namespace tlstest
