# shellcheck shell=bash
# Sourced by the cross test: what it needs to know of each Debian
# architecture that dpkg-architecture does not tell.
# architecture ARCH: sets qemu, the qemu-user program that runs ARCH's
# programs on amd64 (empty where amd64 runs them itself), and elf_machine,
# readelf's name for the machine of ARCH's programs.
# shellcheck disable=SC2034  # read by the scripts that source this
architecture() {
  case $1 in
    arm64) qemu=qemu-aarch64 elf_machine=AArch64 ;;
    i386) qemu='' elf_machine='Intel 80386' ;;
    armhf | armel) qemu=qemu-arm elf_machine=ARM ;;
    s390x) qemu=qemu-s390x elf_machine='IBM S/390' ;;
    mipsel) qemu=qemu-mipsel elf_machine='MIPS R3000' ;;
    mips64el) qemu=qemu-mips64el elf_machine='MIPS R3000' ;;
    ppc64el) qemu=qemu-ppc64le elf_machine=PowerPC64 ;;
    *) fail "the cross test knows no architecture \"$1\" (tests/cross/architectures.sh)" ;;
  esac
}
