-- Objects shared by every schema of the host database.

CREATE SCHEMA norva;
CREATE SCHEMA norva_ven;
CREATE SCHEMA norva_fin;
CREATE SCHEMA norva_fis;
CREATE SCHEMA norva_mat;
CREATE SCHEMA norva_rh;
CREATE SCHEMA norva_fro;
CREATE SCHEMA norva_nfe;

-- Stored packages of the host become schemas holding their routines.
CREATE SCHEMA pkg_norva;
CREATE SCHEMA pkg_erro;
CREATE SCHEMA pkg_inconsistencia_contabil;
CREATE SCHEMA pkg_romaneio;
CREATE SCHEMA pkg_entidade;

-- One-row table that lookups select from ("select ... from dual").
CREATE VIEW public.dual AS SELECT 'X'::varchar(1) AS dummy;
