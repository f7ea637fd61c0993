#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""The security alert on a terminal: palisar connect --tls 117 --verify through a pseudo-terminal against
openssl s_server with an expired, a wrong-name and a self-signed certificate.

Usage: palisar_alert.py PALISAR
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import clipki  # noqa: E402

HEADING = r"\(!\) Data sent or received from this server cannot be viewed or changed by other persons\."
TRUSTED = r"\(i\) The certificate was issued by an company that you choose to trust\."
UNTRUSTED = r"\(!\) The certificate was issued by an company that you choose not to trust\."
DATE_OK = r"\(i\) The certificate date is valid\."
DATE_BAD = r"\(!\) The certificate date is expired or is not yet valid\."
NAME_OK = r"\(i\) The certificate has an valid subject"
NAME_BAD = r"\(x\) The certificate has an invalid subject"
# The subject line says what the host-name check compared.
COMPARED_OTHER = r"Host name: localhost; DNS names: none;"
QUESTION = r"Co\(n\)tinue  \[\(C\)ancel\]  \(S\)how Certificate \? "


def main():
    palisar = sys.argv[1]
    work = tempfile.mkdtemp()
    servers = []
    try:
        ca = clipki.Authority(os.path.join(work, "ca"))
        app = os.path.join(work, "app")
        os.makedirs(os.path.join(app, "security/certificates/trustedCAs"))
        shutil.copy(ca.cert, os.path.join(app, "security/certificates/trustedCAs/X509CertDB.mep"))
        cases = [
            # name, certificate, the alert's lines in order, the answers after the first question
            ("expired", ca.issue("expired", "localhost", "20200101000000Z", "20200201000000Z"),
             [TRUSTED, DATE_BAD, NAME_OK], "cancel"),
            ("wrong name", ca.issue("wrong", "otherhost"), [TRUSTED, DATE_OK, NAME_BAD, COMPARED_OTHER],
             "show, continue"),
            # Nobody the user trusts vouches for a self-signed server: the issuer line says so.
            ("self-signed", clipki.self_signed(work, "self", "localhost"), [UNTRUSTED, DATE_OK, NAME_OK], "continue"),
        ]
        for name, (cert, key), lines, answers in cases:
            print("==", name)
            server = clipki.SServer(cert, key, os.path.join(work, name + ".log"))
            servers.append(server)
            term = clipki.Terminal([palisar, "connect", "localhost", server.port, "--tls", "117", "--verify"],
                                   {"VESK_APP_DIR": app})
            # The heading and the verdicts come before the question.
            at = term.expect(r"== Security Alert ==\n" + HEADING)
            for line in lines:
                at = term.expect(line, at)
            question = term.expect(QUESTION, at)
            if "show" in answers:
                term.send("s\n")
                at = term.expect(r"== Digital Certificate ==\n-- General --\n", question)
                at = term.expect(r"Issued to:", at)
                at = term.expect(r"-- Details --\n\[Details\]\n +1\. \*Version: V3\n", at)
                at = term.expect(r"-- Certification Path --", at)
                term.expect(r"\[\(O\)K\]  \(H\)elp", at)
                term.send("\n")  # OK, the default: back to the alert
                question = term.expect(r"== Security Alert ==\n" + QUESTION, at)
            if "continue" in answers:
                term.send("n\n")
                at = term.expect(r"SSL established", question)
                term.send("abc\n")
                term.expect(r"cba", at)
                term.send("\x04")
                want = 0
            else:
                term.send("c\n")
                term.expect(r"SSL failure", question)
                want = 1
            code = term.finish()
            print(term.text())
            if code != want:
                raise AssertionError("%s: exit %d, not %d" % (name, code, want))
            server.stop()
        print("palisar alert on a terminal: all passed")
    finally:
        for server in servers:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
