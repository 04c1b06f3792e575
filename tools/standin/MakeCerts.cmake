# Makes the stand-in's throw-away certificates with the openssl program, each only when it is
# missing (run as `cmake -DOUT=DIR -DOPENSSL=PROGRAM -P MakeCerts.cmake`):
#   ca.pem, ca-key.pem                   the test CA, what clients trust
#   server.pem, server-key.pem           signed by it for 127.0.0.1, ::1 and localhost
#   other-host.pem, other-host-key.pem   signed by it for another name only
#   other-ca.pem, other-ca-key.pem       a second CA that signs nothing we serve
# Keys are EC P-256 (quick to make), certificates valid for 825 days. A new CA makes the
# certificates it signed again, since the old ones would no longer chain to it.
cmake_minimum_required(VERSION 3.25)

if(NOT OUT OR NOT OPENSSL)
  message(FATAL_ERROR "MakeCerts.cmake needs -DOUT=DIR -DOPENSSL=PROGRAM")
endif()
set(days 825)
file(MAKE_DIRECTORY "${OUT}")

function(run_openssl)
  execute_process(COMMAND "${OPENSSL}" ${ARGN} WORKING_DIRECTORY "${OUT}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN} failed (${result}):\n${output}")
  endif()
endfunction()

# A serial number of its own for every certificate, positive and 64 bits long.
function(random_serial var)
  string(RANDOM LENGTH 15 ALPHABET 0123456789abcdef digits)
  set(${var} "0x1${digits}" PARENT_SCOPE)
endfunction()

function(make_key name)
  run_openssl(genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "${name}-key.pem")
  file(CHMOD "${OUT}/${name}-key.pem" PERMISSIONS OWNER_READ OWNER_WRITE)
endfunction()

# A request configuration of our own, so that the system's openssl.cnf adds nothing.
function(write_config name common_name extensions)
  file(WRITE "${OUT}/${name}.cnf"
       "[req]\nprompt = no\ndistinguished_name = dn\n"
       "[dn]\nO = Lumaret stand-in\nCN = ${common_name}\n"
       "[ext]\n${extensions}\n")
endfunction()

function(make_ca name common_name)
  make_key(${name})
  write_config(${name} "${common_name}"
               "basicConstraints = critical, CA:TRUE\nkeyUsage = critical, keyCertSign, cRLSign\nsubjectKeyIdentifier = hash")
  random_serial(serial)
  run_openssl(req -new -x509 -config "${name}.cnf" -extensions ext -key "${name}-key.pem"
              -days ${days} -set_serial ${serial} -out "${name}.pem")
  file(REMOVE "${OUT}/${name}.cnf")
endfunction()

function(make_leaf name common_name alt_names)
  make_key(${name})
  write_config(${name} "${common_name}"
               "basicConstraints = critical, CA:FALSE\nkeyUsage = critical, digitalSignature\nextendedKeyUsage = serverAuth\nsubjectAltName = ${alt_names}\nsubjectKeyIdentifier = hash\nauthorityKeyIdentifier = keyid")
  random_serial(serial)
  run_openssl(req -new -config "${name}.cnf" -key "${name}-key.pem" -out "${name}.csr")
  run_openssl(x509 -req -in "${name}.csr" -CA ca.pem -CAkey ca-key.pem -set_serial ${serial}
              -days ${days} -extfile "${name}.cnf" -extensions ext -out "${name}.pem")
  file(REMOVE "${OUT}/${name}.cnf" "${OUT}/${name}.csr")
endfunction()

function(missing var)
  set(${var} FALSE PARENT_SCOPE)
  foreach(file ${ARGN})
    if(NOT EXISTS "${OUT}/${file}")
      set(${var} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

missing(no_ca ca.pem ca-key.pem)
if(no_ca)
  file(REMOVE "${OUT}/server.pem" "${OUT}/server-key.pem" "${OUT}/other-host.pem"
       "${OUT}/other-host-key.pem")
  make_ca(ca "Lumaret stand-in test CA")
endif()
missing(no_server server.pem server-key.pem)
if(no_server)
  make_leaf(server "127.0.0.1" "IP:127.0.0.1, IP:::1, DNS:localhost")
endif()
missing(no_other_host other-host.pem other-host-key.pem)
if(no_other_host)
  make_leaf(other-host "other-host.invalid" "DNS:other-host.invalid")
endif()
missing(no_other_ca other-ca.pem other-ca-key.pem)
if(no_other_ca)
  make_ca(other-ca "Lumaret stand-in other CA")
endif()
