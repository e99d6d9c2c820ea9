# shellcheck shell=bash
# Sourced by the cross test: what it needs to know of each Debian
# architecture that dpkg-architecture does not tell.
# architecture ARCH: sets qemu, the qemu-user program that runs ARCH's
# programs on amd64; own_abi, yes where an amd64 kernel may run them
# itself (i386, where the kernel has IA32 emulation: a hypervisor may lack
# it), which in_root.sh then tries; elf_machine, readelf's name for the
# machine of ARCH's programs; and properties, the control-flow protection
# that readelf -n shows in the notes of each object compiled for ARCH
# (empty where the cross test holds them to none).
# shellcheck disable=SC2034  # read by the scripts that source this
architecture() {
  case $1 in
    arm64) qemu=qemu-aarch64 elf_machine=AArch64 properties='' ;;
    i386) qemu=qemu-i386 own_abi=yes elf_machine='Intel 80386' properties='x86 feature: IBT, SHSTK' ;;
    armhf | armel) qemu=qemu-arm elf_machine=ARM properties='' ;;
    s390x) qemu=qemu-s390x elf_machine='IBM S/390' properties='' ;;
    mipsel) qemu=qemu-mipsel elf_machine='MIPS R3000' properties='' ;;
    mips64el) qemu=qemu-mips64el elf_machine='MIPS R3000' properties='' ;;
    ppc64el) qemu=qemu-ppc64le elf_machine=PowerPC64 properties='' ;;
    *) fail "the cross test knows no architecture \"$1\" (tests/cross/architectures.sh)" ;;
  esac
}
