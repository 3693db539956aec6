#!/usr/bin/perl
# Prepares a Japanese manual page for groff, which finds no place to break a line inside a
# run of Japanese text: between two Japanese characters it may break (\:), unless the second
# one must not begin a line or the first must not end one, and a text line that ends in
# Japanese runs on into a next text line that begins in Japanese without the space that a
# line end stands for (\c).
use strict;
use warnings;
use utf8;

binmode STDIN, ':encoding(UTF-8)';
binmode STDOUT, ':encoding(UTF-8)';

my $wide = qr/[\p{Han}\p{Hiragana}\p{Katakana}\x{3000}-\x{303F}\x{FF00}-\x{FFEF}]/;
my $opening = qr/[（「『【]/;
my $closing = qr/[、。，．）」』】・ー]/;

sub IsText { return $_[0] !~ /^[.']/; }

my @lines = <STDIN>;
for my $i (0 .. $#lines) {
  my $line = $lines[$i];
  if (IsText($line)) {
    $line =~ s/(?<=$wide)(?<!$opening)(?=$wide)(?!$closing)/\\:/g;
    my $next = $i < $#lines ? $lines[$i + 1] : '';
    if ($line =~ /$wide\n\z/ && IsText($next) && $next =~ /^$wide/) {
      my $mark = ($line =~ /$opening\n\z/ || $next =~ /^$closing/) ? '\\c' : '\\:\\c';
      $line =~ s/\n\z/$mark\n/;
    }
  }
  print $line;
}
