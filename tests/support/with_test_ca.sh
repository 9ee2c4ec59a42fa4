#!/bin/bash
# with_test_ca.sh PROGRAM [ARGS...]: runs a test program so that the machine's certificate
# store, as every TLS client on it sees it, also trusts a certificate authority made for this
# run, while the machine's store itself stays untouched.
#
# The authority and the server certificates are made in a temporary folder; a copy of the
# system's bundle with the authority appended is bound over /etc/ssl/certs in a private mount
# namespace that only PROGRAM lives in. PROGRAM also gets a network namespace of its own with
# just the loopback device, so that its servers can listen on the port of SMTP over TLS (465)
# without meeting any other program of the machine. PROGRAM learns the folder from
# CORVANE_TEST_TLS:
#
#   trusted.pem/.key     signed by the authority, for 127.0.0.1 and localhost
#   otherhost.pem/.key   signed by the authority, for mail.other.example only
#   untrusted.pem/.key   for 127.0.0.1, signed by nobody the store knows
#
# Where the namespace cannot be made (no root, a container without the right), PROGRAM runs
# all the same with CORVANE_TEST_TLS_SKIP saying why; its TLS tests then skip with that text.
# Listing the tests (--gtest_list_tests) needs none of it.
set -u

for arg in "$@"; do
  if [ "$arg" = --gtest_list_tests ]; then exec "$@"; fi
done

bundle=/etc/ssl/certs/ca-certificates.crt
folder=$(mktemp -d "${TMPDIR:-/tmp}/corvane-tls.XXXXXX") || exit 1
trap 'rm -rf "$folder"' EXIT

make_certificates() {
  local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2)
  openssl req -x509 "${ec[@]}" -keyout "$folder/ca.key" -out "$folder/ca.pem" \
    -subj "/CN=Corvane Test Authority" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" &&
    openssl req -x509 "${ec[@]}" -CA "$folder/ca.pem" -CAkey "$folder/ca.key" \
      -keyout "$folder/trusted.key" -out "$folder/trusted.pem" -subj "/CN=127.0.0.1" \
      -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
      -addext "basicConstraints=CA:FALSE" -addext "extendedKeyUsage=serverAuth" &&
    openssl req -x509 "${ec[@]}" -CA "$folder/ca.pem" -CAkey "$folder/ca.key" \
      -keyout "$folder/otherhost.key" -out "$folder/otherhost.pem" \
      -subj "/CN=mail.other.example" -addext "subjectAltName=DNS:mail.other.example" \
      -addext "basicConstraints=CA:FALSE" -addext "extendedKeyUsage=serverAuth" &&
    openssl req -x509 "${ec[@]}" -keyout "$folder/untrusted.key" \
      -out "$folder/untrusted.pem" -subj "/CN=127.0.0.1" \
      -addext "subjectAltName=IP:127.0.0.1,DNS:localhost"
}

skip=
if ! command -v openssl >/dev/null 2>&1; then
  skip="openssl is not installed"
elif ! make_certificates >"$folder/openssl.log" 2>&1; then
  skip="openssl could not make the test certificates: $(tail -n 1 "$folder/openssl.log")"
elif [ ! -r "$bundle" ]; then
  skip="the system has no certificate bundle at $bundle"
else
  mkdir "$folder/store"
  cat "$bundle" "$folder/ca.pem" >"$folder/store/ca-certificates.crt"
  # The hashed names beside the bundle, for clients that look a certificate up by its hash.
  cp "$folder/ca.pem" "$folder/store/corvane-test-authority.pem"
  openssl rehash "$folder/store" >/dev/null 2>&1
  if ! why=$(unshare --mount --net --propagation private \
    sh -c 'ip link set lo up && mount --bind "$1" /etc/ssl/certs' sh "$folder/store" 2>&1); then
    skip="private mount and network namespaces were refused: ${why:-unshare failed}"
  fi
fi

export CORVANE_TEST_TLS="$folder"
if [ -n "$skip" ]; then
  export CORVANE_TEST_TLS_SKIP="$skip"
  "$@"
  exit $?
fi
unshare --mount --net --propagation private \
  sh -c 'ip link set lo up && mount --bind "$1" /etc/ssl/certs && shift && exec "$@"' \
  sh "$folder/store" "$@"
