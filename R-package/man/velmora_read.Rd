% SPDX-License-Identifier: GPL-3.0-or-later
\name{velmora_read}
\alias{velmora_read}
\alias{velmora_import}
\alias{print.velmora_data}
\title{Read a data set of dominant markers}
\description{
\code{velmora_read} reads a VELMORA data set with the engine's reader, as
\command{velmora-prep} reads it; \code{velmora_import} reads the formats
\command{velmora-convert} imports.
}
\usage{
velmora_read(path, levels = 2, missing_code = NULL)
velmora_import(path, format = c("genalex", "csv", "structure"), levels = NULL,
               missing_code = NULL)
\method{print}{velmora_data}(x, ...)
}
\arguments{
  \item{path}{the file.}
  \item{levels}{\code{velmora_read}: 2 for records of population and states, 3 for records
    of region, population and states (\command{velmora-prep --levels}).
    \code{velmora_import}: the kind of data set to make; \code{NULL}, three levels
    exactly when the input has regions.}
  \item{missing_code}{\code{velmora_read}: the state that marks a marker not scored
    (\command{--missing-code}); \code{NULL}, none: every state must be one of the
    file's two codes. \code{velmora_import}: the code the data set writes missing
    states with (\code{NULL}: -1, as \command{velmora-convert} writes them).}
  \item{format}{\code{"genalex"} (a GenAlEx binary sheet saved as CSV),
    \code{"csv"} (a CSV or TSV table with the header
    \code{ind,pop[,region],m1,...}) or \code{"structure"} (a STRUCTURE file of
    dominant markers).}
  \item{x}{a data set.}
  \item{...}{not used.}
}
\details{
The data set keeps what the file holds: its records in order, their region
and population numbers, and its own codes of presence, absence and missing
states, so that the files \code{\link{velmora_write_files}} writes of it are
those \command{velmora-prep} writes of the file, fingerprint file included.
A labels file \file{NAME.labels.csv} beside \file{NAME.EXT} (as
\command{velmora-convert --labels} writes it) names the individuals,
populations and regions, as it does for \command{velmora-prep}.

An import numbers regions and populations by their first appearance, as
\command{velmora-convert} does, so the random streams of the permutations, and
with them the p-values, are those of the command lines.

A file that cannot be read is an error naming the line, record and marker at
fault, and where there is a plain next step (\code{levels = 3},
\code{missing_code = 9}) it says so.
}
\value{
An object of class \code{velmora_data}, a list of
  \item{matrix}{the states: an integer matrix of 1 (present), 0 (absent) and
    \code{NA} (not scored), individuals in rows, markers in columns;}
  \item{population, region}{factors of the individuals' populations and regions
    (\code{region} \code{NULL} for two levels); without names, the numbers
    the data set gives them (a population's number is within its region);}
  \item{labels}{the individuals' names, or \code{NULL};}
  \item{levels, codes, numbers, named, source, notes}{what the engine needs
    to give the analyses the data set as read: do not change them (make a new
    data set with \code{\link{velmora_data}} instead).}
}
\seealso{\code{\link{velmora_data}}, \code{\link{velmora}}}
\examples{
x <- velmora_read(system.file("extdata", "meadow.dat", package = "velmora"),
                  levels = 3, missing_code = -1)
x
table(x$population)
y <- velmora_import(system.file("extdata", "meadow.csv", package = "velmora"), "csv")
identical(unname(x$matrix), unname(y$matrix))
}
