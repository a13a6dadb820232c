#!/usr/bin/perl
# Runs a command as the owner of its whole process tree, for bench/compare/lib/row.sh's pinned.
#
#   own_tree.pl [-o LOG] CMD...
#
# This process becomes the child subreaper of everything CMD starts: what CMD leaves behind (a
# killed browser's renderers and GPU process, say) is re-parented here instead of to init, and is
# waited for, so its CPU time counts as CMD's and it is gone before the next command runs.
# Leftovers still running LEFTOVER_GRACE seconds (default 10) after CMD ended are killed.
# With -o, appends the CPU seconds of the whole tree, "user system", to LOG (the form of
# `/usr/bin/time -a -o LOG -f '%U %S'`). Exits with CMD's status (128 + the signal when it was
# killed by one).
use strict;
use warnings;
use POSIX ();
use Config;

my $log;
if (@ARGV >= 2 && $ARGV[0] eq '-o') {
    shift @ARGV;
    $log = shift @ARGV;
}
die "usage: own_tree.pl [-o LOG] CMD...\n" unless @ARGV;

# prctl(PR_SET_CHILD_SUBREAPER, 1); the system call's number is x86-64's.
die "own_tree.pl: x86-64 only\n" unless $Config{archname} =~ /^x86_64/;
syscall(157, 36, 1, 0, 0, 0) == 0 or die "own_tree.pl: prctl: $!\n";

my $command = fork() // die "own_tree.pl: fork: $!\n";
if ($command == 0) {
    exec { $ARGV[0] } @ARGV or print STDERR "own_tree.pl: $ARGV[0]: $!\n";
    POSIX::_exit(127);
}

# A stop asked of this process is passed on to the command.
$SIG{$_} = sub { kill $_[0], $command } for qw(INT TERM HUP);

my $grace = $ENV{LEFTOVER_GRACE} // 10;
my $status = 0;
while ((my $pid = waitpid(-1, 0)) > 0) {
    next unless $pid == $command;
    $status = $? & 127 ? 128 + ($? & 127) : $? >> 8;
    # Leftovers past their grace are killed (again each second, for those they started meanwhile).
    $SIG{ALRM} = sub {
        opendir my $proc, '/proc' or return;
        for my $pid (grep { /^\d+$/ } readdir $proc) {
            open my $in, '<', "/proc/$pid/stat" or next;
            my $line = <$in> // next;
            kill 'KILL', $pid if $line =~ /^\d+ \(.*\) \S+ (\d+)/s && $1 == $$;
        }
        alarm 1;
    };
    alarm $grace;
}
alarm 0;

if (defined $log) {
    my (undef, undef, $user, $system) = times;
    open my $out, '>>', $log or die "own_tree.pl: $log: $!\n";
    printf $out "%.2f %.2f\n", $user, $system;
}
exit $status;
