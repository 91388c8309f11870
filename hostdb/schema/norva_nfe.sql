-- Schema NORVA_NFE: electronic-document parameters of each company (the document-manager server
-- that relays state registration queries).

CREATE TABLE norva_nfe.parametros (
    codigo_empresa  bigint       NOT NULL PRIMARY KEY,
    edoc_host       varchar(200),
    edoc_porta      integer,
    edoc_grupo      varchar(60),
    edoc_usuario    varchar(60),
    edoc_senha      varchar(60)
);
